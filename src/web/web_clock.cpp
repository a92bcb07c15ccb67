#include "web/web_clock.h"

#include <emscripten.h>

#include <cmath>

EM_JS(double, marrowen_seconds_since_midnight, (), {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
         now.getMilliseconds() / 1000;
});

// Month, day and year packed as year * 10000 + month * 100 + day.
EM_JS(int, marrowen_today, (), {
  const now = new Date();
  return now.getFullYear() * 10000 + (now.getMonth() + 1) * 100 + now.getDate();
});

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
