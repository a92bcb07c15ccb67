#include "posix/system_clock.h"

#include <sys/time.h>
#include <time.h>

namespace marrowen {

double SystemClock::seconds_since_midnight() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_usec / 1e6;
}

void SystemClock::sleep_for(double seconds) {
  if (!(seconds > 0)) return;
  const auto whole = static_cast<time_t>(seconds);
  const timespec wait{whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)};
  // A signal cuts the sleep short; the caller reads the clock and sleeps again for the rest.
  nanosleep(&wait, nullptr);
}

Date SystemClock::today() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

}  // namespace marrowen
