/*
 * Decides when the adventure is over and then runs its last screens in a fixed order.
 * finish_command turns QUIT into an end state after a line's commands, and adventure_over reads
 * that state or the cup. run_game_end adds the bonus, prints the summary and builds the table
 * entry, then hands over to the completion, high-score and closing screens. What they show depends
 * on the state's points, so the bonus must come first.
 */
#include "endgame/end_sequence.h"

#include <cstdio>

#include "console/numbers.h"
#include "console/text_width.h"
#include "endgame/closing.h"
#include "endgame/completion.h"
#include "endgame/high_scores.h"
#include "endgame/press_return.h"
#include "world/command_words.h"

namespace marrowen {

namespace {

constexpr int kEntryNameColumns = 10;
constexpr size_t kKillerNameLength = 11;
constexpr float kCupBonus = 1000;

// " (killed by " and the first 11 characters of the killer's name.
std::string killer_tag(const GameState& state) {
  // A player who died without a fight has foe 0, and row 0 has no name.
  const Monster& killer =
      state.monsters[static_cast<size_t>(row_or_zero(state.foe, kMonsterCount))];
  // substr takes what there is when the name is shorter, so an empty name gives " (killed by )".
  return " (killed by " + killer.name.substr(0, kKillerNameLength) + ")";
}

// " (cup ", the hit points to the nearest whole number, " H )".
std::string cup_tag(const GameState& state) {
  return " (cup " + number_text(static_cast<double>(to_index(state.hit_points))) + " H )";
}

// " [MM-DD-YY]".
std::string date_tag(const Date& date) {
  char text[32];
  // The added 100 keeps the year from going negative: 2007 gives 07, and -1 gives 99.
  std::snprintf(text, sizeof text, " [%02d-%02d-%02d]", date.month, date.day,
                ((date.year % 100) + 100) % 100);
  return text;
}

}  // namespace

std::string entry_name(const GameState& state, const Date& date) {
  // Padded by the columns the name takes on the screen, so that the table's tags line up for
  // names with accented letters too.
  std::string name = state.player_name;
  // "Zoë" is four bytes but three columns, so it gets seven blanks. A name of 10 columns or more
  // is neither padded nor cut.
  const int columns = text_columns(name);
  if (columns < kEntryNameColumns)
    name.append(static_cast<size_t>(kEntryNameColumns - columns), ' ');
  if (state.game_over == GameOver::kDied) name += killer_tag(state);
  if (state.game_over == GameOver::kQuit) name += " (quit)";
  if (state.knight) name += " <Kn>";
  if (state.immortal) name += " <Imm>";
  if (state.has_cup()) name += cup_tag(state);
  return name + date_tag(date);
}

bool adventure_over(const GameState& state) {
  return state.game_over != GameOver::kPlaying || state.has_cup();
}

void finish_command(GameState& state, Console& console) {
  // A player who died on this line stays dead: QUIT counts only while the game is still being
  // played.
  if (asks_quit(state.command) && state.game_over == GameOver::kPlaying) {
    state.game_over = GameOver::kQuit;
  }
  // After a move the two rooms differ and a new description is due, which ends the game without a
  // reminder.
  if (adventure_over(state) && state.described_room == state.current_room) {
    console.set_colour(7);
    console.print_line("That is the end of your adventure. Type L and then press RETURN");
  }
}

int run_game_end(GameState& state, Console& console, const HighScoreFile& high_scores) {
  console.end_sequence_begins();
  const bool cup = state.has_cup();
  if (cup) {
    // Added before the points are printed and entered in the table, so 2500 shows and ranks as
    // 3500.
    state.points = stored_sum(state.points, kCupBonus);
    console.set_colour(10);
    console.end_line();
    console.print_line("1000 bonus points for getting the cup! [This does not affect LEVEL]");
  }
  console.set_colour(15);
  console.print_text("You reached Level ");
  console.print_number(state.level);
  console.print_text(" (");
  console.print_number(state.points);
  console.print_line(" points)");
  if (state.game_over == GameOver::kDied) console.print_line("You died.");
  if (state.game_over == GameOver::kQuit) console.print_line("You quit.");
  if (cup) console.print_line("Quest Completed!");
  // Made before the first wait, so the entry keeps today's date even if RETURN is pressed after
  // midnight.
  const std::string entry = entry_name(state, console.clock().today());

  console.set_colour(14);
  console.end_line();
  wait_for_return(console, "Press RETURN for completion code and high scores");
  if (cup) show_completion(state, console);
  // The notice is flushed because the wait for the lock follows it, and unflushed text might not
  // be visible until that is over.
  const HighScoreUpdate update = update_high_scores(state, entry, high_scores, [&console] {
    console.set_colour(7);
    console.print_line("Waiting for the high-score file, which another program holds...");
    console.flush();
  });
  show_high_scores(update, console);
  show_closing(state, console);
  // A result too low for the table leaves save_failure empty, so it too returns 0.
  return update.save_failure ? 1 : 0;
}

}  // namespace marrowen
