#include "commands/dispatch.h"

namespace marrowen {

void dispatch_command(GameState&, Console&) {}

}  // namespace marrowen
