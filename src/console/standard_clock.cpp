#include "console/standard_clock.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace marrowen {

namespace {

// std::localtime fills one object for the whole program: its callers take turns.
std::mutex local_time_turns;

std::tm local_time(std::time_t when) {
  const std::lock_guard<std::mutex> turn(local_time_turns);
  const std::tm* local = std::localtime(&when);
  return local != nullptr ? *local : std::tm{};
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
