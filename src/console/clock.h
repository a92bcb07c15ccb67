// The time of day and the date, behind an interface so that tests can run a pause across
// midnight, or end a game on a chosen day, without waiting for either.
#pragma once

namespace marrowen {

struct Date {
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int year = 2000;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since local midnight, with a fraction.
  virtual double seconds_since_midnight() = 0;
  // Sleeps a short step (a few milliseconds) so that a wait on the clock never spins the CPU.
  virtual void nap() = 0;
  virtual Date today() = 0;
};

}  // namespace marrowen
