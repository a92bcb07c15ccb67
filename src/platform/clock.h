// The time of day and the date, behind an interface so that tests can run a pause across
// midnight, or end a game on a chosen day, without waiting for either.
//
// One clock may serve several games played on threads of their own (the Python module's vector
// of games): an implementation may be called from several threads at once. No call fails.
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
  // Sleeps about `seconds` (it may wake early, on a signal). The time of day is not trusted to
  // pass at the same rate meanwhile: it jumps at midnight and when the system's clock is set.
  // A clock that cannot sleep that long at once naps instead, and the pause naps again.
  virtual void sleep_for(double seconds) {
    static_cast<void>(seconds);
    nap();
  }
  // A short sleep of a few milliseconds, for clocks without sleep_for.
  virtual void nap() {}
  virtual Date today() = 0;
};

}  // namespace marrowen
