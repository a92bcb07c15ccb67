// The browser's clock: the local time of day from the page, and sleeps that hand control back to
// the browser (through Asyncify) so that the page keeps drawing and taking keys during the
// game's pause.
#pragma once

#include "platform/clock.h"

namespace marrowen {

class WebClock : public Clock {
 public:
  double seconds_since_midnight() override;
  void sleep_for(double seconds) override;
  Date today() override;
};

}  // namespace marrowen
