#include "web/web_clock.h"

#include <emscripten.h>

#include <cmath>

#include "web/web_calls.h"

namespace marrowen {

double WebClock::seconds_since_midnight() { return marrowen_seconds_since_midnight(); }

void WebClock::sleep_for(double seconds) {
  // A timer, not a busy wait: the page draws and takes keys meanwhile.
  if (!(seconds > 0)) return;
  emscripten_sleep(static_cast<unsigned>(std::ceil(std::fmin(seconds, 60.0) * 1000)));
}

Date WebClock::today() {
  const int packed = marrowen_today();
  return Date{packed / 100 % 100, packed % 100, packed / 10000};
}

}  // namespace marrowen
