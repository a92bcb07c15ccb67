#include "combat/turn_start.h"

namespace marrowen {

void run_turn_start_events(GameState&, Console& console) { console.end_line(); }

}  // namespace marrowen
