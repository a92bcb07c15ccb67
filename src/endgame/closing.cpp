/*
 * Prints the closing screen from top to bottom: title and credit, thanks, other games, disclaimer,
 * then a wait for RETURN. The credit is the one thing taken from the game state; the rest is fixed
 * text. Each section sets its colour before it prints.
 */
#include "endgame/closing.h"

#include <initializer_list>

#include "endgame/press_return.h"

namespace marrowen {

namespace {

void print_lines(Console& console, std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) {
    console.print_text(line);
    console.end_line();
  }
}

// 95 characters: it runs over two rows of the screen.
constexpr std::string_view kLastDisclaimerLine =
    "or inability to use this software, even if I have been advised of the possibility of such "
    "loss.";

}  // namespace

void show_closing(GameState& state, Console& console) {
  console.clear_screen();
  console.set_colour(7);
  console.print_blanks(12);
  console.print_text(kTitle);
  console.print_text(" v");
  console.print_text(kVersionPiece);
  console.print_blanks(5);
  console.print_text("(c)");
  console.print_number(kCreditYear);
  console.print_blanks(1);
  console.print_text(state.credit);
  console.end_line();
  // The first end_line finishes the credit's row and this one leaves a blank row below it.
  console.end_line();

  console.set_colour(3);
  console.print_text("Thanks for playing ");
  console.print_text(kTitle);
  console.print_text(" - I hope you enjoyed it.");
  console.end_line();
  console.end_line();

  console.set_colour(2);
  print_lines(console, {"Interested in more games?", "-------------------------",
                        "Latest versions of this game, those below and others can be downloaded at",
                        kDownloadsAddress, ""});

  // Names padded to 16 columns, then the description; the last one runs on, indented by 18.
  console.set_colour(3);
  // The indent of 18 is the 16 columns of the name and two for the dash and its blank, so the
  // second row lines up with the description above it. The break is made by hand because the
  // Console's own wrap goes on at column 1.
  print_lines(console,
              {"Marrowen        - a series of three text adventures, of which this is one",
               "Quillbarrow     - a word game of hidden letters for one or two players",
               "Fenstock Mill   - a trading game of a river town: buy the grain, grind it and",
               "                  sell the flour before the winter closes the roads", ""});

  console.set_colour(2);
  // The rows are broken by hand to fit the screen, except the last: the wrap at column 80 splits
  // its 95 characters into 80 and 15, in the middle of "possibility".
  print_lines(console,
              {"Disclaimer", "----------",
               "This software is provided 'as is'. I make no warranty,express or implied,",
               "of the merchantability of this software or its fitness for any particular",
               "purpose. In no circumstances shall I be liable for any damage,loss of profits,",
               "or any indirect or consequential loss arising out of the use of this software",
               kLastDisclaimerLine, ""});

  console.set_colour(3);
  wait_for_return(console, "Press [RETURN] to finish");
}

}  // namespace marrowen
