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

void SystemClock::nap() {
  const timespec step{0, 10'000'000};  // 10 ms
  nanosleep(&step, nullptr);
}

Date SystemClock::today() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

}  // namespace marrowen
