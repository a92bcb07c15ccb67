#include "game/turn_loop.h"

#include "combat/turn_start.h"
#include "commands/dispatch.h"
#include "console/numbers.h"
#include "endgame/end_sequence.h"
#include "game/describe.h"
#include "game/status.h"

namespace marrowen {

void show_prompt_figures(const GameState& state, Console& console) {
  console.set_colour(7);
  console.print_number(integer_part(static_cast<double>(state.hit_points) + 0.5), 15);
  console.print_text("H  ");
  console.print_number(integer_part(state.points), 15);
}

std::string read_command(GameState& state, Console& console) {
  show_prompt_figures(state, console);
  return console.read_line(kCommandPrompt);
}

std::optional<int> run_description_passes(GameState& state, Console& console,
                                          const HighScoreFile& high_scores) {
  while (state.current_room != state.described_room) {
    // A death, a quit or the cup is noticed only here, so a player told to type L may still
    // type other commands first, and a dead player healed before this point plays on.
    if (adventure_over(state)) return run_game_end(state, console, high_scores);
    describe_room(state, console);
    show_status(state, console);
    run_turn_start_events(state, console);
    state.described_room = state.current_room;
  }
  return std::nullopt;
}

int run_turn_loop(GameState& state, Console& console, const HighScoreFile& high_scores) {
  for (;;) {
    if (const std::optional<int> status = run_description_passes(state, console, high_scores)) {
      return *status;
    }
    state.command = read_command(state, console);
    dispatch_command(state, console);
  }
}

}  // namespace marrowen
