#include "devmode/developer.h"

namespace marrowen {

void run_developer_commands(GameState&, Console&) {}

void show_point_totals(GameState&, Console&) {}

}  // namespace marrowen
