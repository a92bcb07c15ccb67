/*
 * Draws the congratulations screen from top to bottom and shows the completion code on it. The
 * code is put together by a function that takes its random value as an argument, so the same input
 * gives the same code.
 */
#include "endgame/completion.h"

#include <array>

#include "console/numbers.h"
#include "endgame/press_return.h"

namespace marrowen {

// With r = 0.5 the number is 37 x (1000 + 4500) = 203500. As r stays below 1, it runs from 37000
// to 369963.
std::string completion_code(float level, bool knight, double r) {
  const double number =
      kCompletionMultiplier * (kCompletionBase + integer_part(kCompletionRange * r));
  return std::string(kCompletionPrefix) + number_text(level) + (knight ? kKnightTag : kOtherTag) +
         number_text(number);
}

void show_completion(GameState& state, Console& console) {
  console.clear_screen();
  console.set_colour(15);
  console.print_text(" Congratulations on completing ");
  console.print_text(kTitle);
  console.print_text(" !");
  console.end_line();
  console.end_line();
  console.set_colour(6);
  console.end_line();

  constexpr std::array<std::string_view, 7> kCup = {
      "          ##       ##", "          ##       ##", "          ###########",
      "              ### ",    "              ### ",    "              ### ",
      "           /#######\\"};
  for (const std::string_view row : kCup) {
    console.print_blanks(21);
    console.print_text(row);
    console.end_line();
  }
  console.end_line();

  // Each draw moves the game's random numbers on, so the code is made once and kept for printing.
  const std::string code = completion_code(state.level, state.knight, console.random().value());
  console.set_colour(7);
  console.print_text("Your completion code is ");
  console.set_colour(15);
  console.print_text(code);
  console.end_line();

  console.set_colour(12);
  console.end_line();
  console.print_text("Note it down! When you have completed all three Marrowen adventures ");
  console.end_line();
  console.print_text("follow the instructions you are given then to submit your name and codes.");
  console.end_line();
  console.end_line();

  // The hall of fame has no address of its own, so no line gives one.
  console.set_colour(7);
  console.print_text(
      "Once they're verified, you will be immortalised in the marrowen hall of fame!");
  console.end_line();
  console.end_line();
  console.end_line();
  // The code is not stored here, and the high-score screen that follows clears it away, so this
  // wait is the player's chance to note it.
  wait_for_return(console, "Press RETURN");
}

}  // namespace marrowen
