#include "console/standard_clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace marrowen {

namespace {

// The local time of `when`, through the reentrant call of the platform: std::localtime fills one
// object for the whole program, and reads the time zone's file again at every call.
std::tm local_time(std::time_t when) {
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &when) != 0) return std::tm{};
#else
  if (localtime_r(&when, &local) == nullptr) return std::tm{};
#endif
  return local;
}

}  // namespace

double StandardClock::seconds_since_midnight() {
  // The system clock counts Unix time, as time_t does.
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto whole = std::chrono::floor<std::chrono::seconds>(since_epoch);
  const double fraction = std::chrono::duration<double>(since_epoch - whole).count();
  const std::tm local = local_time(static_cast<std::time_t>(whole.count()));
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

void StandardClock::sleep_for(double seconds) {
  if (!(seconds > 0)) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

Date StandardClock::today() {
  const std::tm local = local_time(std::time(nullptr));
  return Date{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

}  // namespace marrowen
