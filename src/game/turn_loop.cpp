#include "game/turn_loop.h"

#include "combat/fight.h"
#include "combat/turn_start.h"
#include "commands/dispatch.h"
#include "console/numbers.h"
#include "endgame/end_sequence.h"
#include "game/describe.h"
#include "game/status.h"

namespace marrowen {

std::string read_command(GameState& state, Console& console) {
  console.set_colour(7);
  console.print_number(integer_part(static_cast<double>(state.hit_points) + 0.5), 15);
  console.print_text("H  ");
  console.print_number(integer_part(state.points), 15);
  return console.read_line("P>");
}

void obey_command(GameState& state, Console& console) {
  compute_armour(state);
  dispatch_command(state, console);
  finish_command(state, console);
}

int run_turn_loop(GameState& state, Console& console, const HighScoreFile& high_scores) {
  for (;;) {
    if (state.current_room != state.described_room) {
      // A death, a quit or the cup is noticed only here, so a player told to type L may still
      // type other commands first, and a dead player healed before this point plays on.
      if (adventure_over(state)) return run_game_end(state, console, high_scores);
      describe_room(state, console);
      show_status(state, console);
      run_turn_start_events(state, console);
      state.described_room = state.current_room;
      continue;
    }
    state.command = read_command(state, console);
    obey_command(state, console);
  }
}

}  // namespace marrowen
