// The real clock of a POSIX system: local time and sleeping.
#pragma once

#include "platform/clock.h"

namespace marrowen {

// The real clock: local time from the system.
class SystemClock : public Clock {
 public:
  double seconds_since_midnight() override;
  void sleep_for(double seconds) override;
  Date today() override;
};

}  // namespace marrowen
