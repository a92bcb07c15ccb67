/*
 * Reads the local wall clock afresh on each call, so the seconds fall back to 0 at midnight.
 */
#include "windows/system_clock.h"

#include <windows.h>

#include <cmath>

namespace marrowen {

double WindowsClock::seconds_since_midnight() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond + now.wMilliseconds / 1e3;
}

void WindowsClock::sleep_for(double seconds) {
  // Rounds to whole milliseconds: 0.0126 s sleeps 13 ms.
  if (seconds > 0) Sleep(static_cast<DWORD>(std::lround(seconds * 1000)));
}

Date WindowsClock::today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return Date{now.wMonth, now.wDay, now.wYear};
}

}  // namespace marrowen
