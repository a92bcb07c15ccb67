// The time of day, sleeping and today's date from the C++ standard library alone, in the local
// time zone as the C library knows it: the clock of code that runs on any platform and has no
// front end of its own (the Python module, the tests' tools). A front end uses its platform's.
//
// Any thread may call it, several at once.
#pragma once

#include "platform/clock.h"

namespace marrowen {

class StandardClock : public Clock {
 public:
  double seconds_since_midnight() override;
  void sleep_for(double seconds) override;
  Date today() override;
};

}  // namespace marrowen
