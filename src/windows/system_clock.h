// The real clock of a Windows system: local time and sleeping.
#pragma once

#include "platform/clock.h"

namespace marrowen {

class WindowsClock : public Clock {
 public:
  double seconds_since_midnight() override;
  void sleep_for(double seconds) override;
  Date today() override;
};

}  // namespace marrowen
