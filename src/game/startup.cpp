#include "game/startup.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "console/numbers.h"
#include "devmode/developer.h"
#include "game/turn_loop.h"
#include "world/loader.h"
#include "world/world_data.h"

namespace marrowen {

namespace {

// The banner spells MARROW in block letters, each drawn with copies of itself on a grid five
// columns wide and eight rows tall, and EN in spaced capitals on the fourth row.
constexpr std::string_view kBlockWord = "MARROW";
constexpr std::string_view kSpacedWord = "E N";
constexpr int kBannerRows = 8;

std::array<std::string_view, kBannerRows> letter_shape(char letter) {
  switch (letter) {
    case 'M':
      return {"M   M", "MM MM", "M M M", "M M M", "M   M", "M   M", "M   M", "M   M"};
    case 'A':
      return {" AAA ", "A   A", "A   A", "AAAAA", "A   A", "A   A", "A   A", "A   A"};
    case 'R':
      return {"RRRR ", "R   R", "R   R", "RRRR ", "R R  ", "R  R ", "R   R", "R   R"};
    case 'O':
      return {" OOO ", "O   O", "O   O", "O   O", "O   O", "O   O", "O   O", " OOO "};
    default:  // 'W'
      return {"W   W", "W   W", "W   W", "W   W", "W W W", "W W W", "WW WW", "W   W"};
  }
}

// The banner's rows of block letters, drawn once: both title screens show them, at every start.
const std::array<std::string, kBannerRows>& banner_rows() {
  static const std::array<std::string, kBannerRows> rows = [] {
    std::array<std::string, kBannerRows> drawn;
    for (size_t row = 0; row < drawn.size(); ++row) {
      std::string& line = drawn[row];
      for (const char letter : kBlockWord) {
        line += ' ';
        line += letter_shape(letter)[row];
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    return drawn;
  }();
  return rows;
}

// The name is kept with the blank that name entry appends: the developer names include it, and
// the status line and the fight's warning show it.
void set_player_name(GameState& state, std::string_view typed) {
  state.player_name = std::string(typed) + ' ';
}

void read_player_settings(GameState& state, Console& console) {
  std::string typed;
  while (typed.empty()) typed = console.read_line("Enter your name:");
  set_player_name(state, typed);
  console.end_line();
  state.scroll_answer = console.read_line("Scrolling screen Y/N:", true);
}

void set_player_start(GameState& state) {
  state.game_over = GameOver::kPlaying;
  state.hit_points = 100;
  state.level = 1;
  state.hit_roll = 0;
}

void set_row_zero_and_modes(GameState& state) {
  state.rooms[0].monster = 1;
  state.carried[item::kNothing] = 1;
  state.items[item::kNothing].name = "NOTHING";
  if (state.player_name == kDeveloperNameCode) {
    state.hit_points = 1000;
    state.immortal = true;
  }
}

// The maker's name, the first values of the world data, read once for all games, and a reader
// standing just past it, from which the rest of the world is read. The name is read apart from
// the rest so that the title screens do not wait for the whole world to be read (a game that
// ends at its first prompt never reads it).
struct CreditRead {
  std::string credit;
  WorldDataReader rest;
};

const CreditRead& credit_read() {
  static const CreditRead read = [] {
    WorldDataReader reader(world_data_text());
    std::string credit = load_credit(reader);
    return CreditRead{std::move(credit), reader};
  }();
  return read;
}

const std::string& credit_as_loaded() { return credit_read().credit; }

// The world as the world data gives it, read once for all games: reading it (thousands of
// numbers, each parsed from its text) costs several times what the rest of a new game does, and
// a program that plays many games, such as an agent's, would read it again for each.
const GameState& world_as_loaded() {
  static const GameState* const loaded = [] {
    auto* state = new GameState;  // kept for the life of the program
    state->credit = credit_as_loaded();
    WorldDataReader reader = credit_read().rest;
    load_world(reader, *state);
    return state;
  }();
  return *loaded;
}

// The world and the first state, once the name and the screen answer are in: the steps that a
// new game for the tests shares with a game started from the title screens. The tables come from
// the world read once, but for the loading trace, which shows the rooms as they are read.
void set_up_world(GameState& state, const LoadTrace& trace) {
  state.current_room = 1;
  if (trace) {
    WorldDataReader reader = credit_read().rest;
    load_world(reader, state, trace);
  } else {
    const GameState& loaded = world_as_loaded();
    static_cast<World&>(state) = loaded;
    state.rooms = loaded.rooms;
    state.phoenix = loaded.phoenix;
  }
  set_player_start(state);
  set_row_zero_and_modes(state);
}

}  // namespace

void print_header_line(const GameState& state, Console& console) {
  console.print_text("MARROWEN v");
  console.print_text(kVersionPiece);
  console.print_blanks(12);
  console.print_text("by " + state.credit);
  console.end_line();
  console.end_line();
  console.end_line();
}

void print_banner(Console& console) {
  const std::array<std::string, kBannerRows>& rows = banner_rows();
  for (int row = 0; row < kBannerRows; ++row) {
    console.set_colour(14);
    console.print_text(rows[static_cast<size_t>(row)]);
    if (row == 3) {
      console.set_colour(10);
      console.print_blanks(9);
      console.print_text(kSpacedWord);
    }
    console.end_line();
  }
}

void load_new_game(GameState& state, std::string_view player_name, std::string_view scroll_answer) {
  state.credit = credit_as_loaded();
  set_player_name(state, player_name);
  state.scroll_answer = std::string(scroll_answer);
  set_up_world(state, nullptr);
}

int start_game(Console& console, const GameOptions& options) {
  GameState state;
  return start_game(state, console, options);
}

int start_game(GameState& state, Console& console, const GameOptions& options) {
  try {
    open_game(state, console, options);
    // 15. Play.
    return run_turn_loop(state, console, HighScoreFile{options.scores_path, options.score_files});
  } catch (const EndOfInput&) {
    return 0;
  }
}

uint64_t seed_from_clock(Clock& clock) {
  return static_cast<uint64_t>(clock.seconds_since_midnight() * 1e6);
}

void open_game(GameState& state, Console& console, const GameOptions& options) {
  // 1. Seed the random numbers.
  console.random().seed_with(options.seed ? *options.seed : seed_from_clock(console.clock()));
  // 2-4. Colour and the credit text.
  console.set_colour(7);
  state.credit = credit_as_loaded();

  // 5. The first title screen, with a warning under the title when the window is too small
  // (on the blank row, so that the rest stays where it is).
  console.clear_screen();
  print_header_line(state, console);
  if (const std::string warning = console.window_warning(); !warning.empty()) {
    console.locate(2, 1);
    say_in_colour(console, 12, warning);
    console.end_line();
  }
  print_banner(console);
  console.set_colour(7);
  console.end_line();
  console.print_text("Find the cup of justice to win this adventure!!");
  console.end_line();
  console.end_line();
  console.end_line();
  console.set_colour(12);
  for (const std::string_view line :
       {"Commands include:", "N S W E U to move,", "HELP, READ and TALK to get info,",
        "LOOK or just L to see where you are.", "",
        "Typing HELP while playing gives more detailed help."}) {
    console.print_text(line);
    console.end_line();
  }
  console.set_colour(7);
  console.end_line();
  console.read_line("Press RETURN");

  // 6-8. The second title screen, the name and the screen mode.
  console.clear_screen();
  print_header_line(state, console);
  print_banner(console);
  console.set_colour(7);
  console.end_line();
  read_player_settings(state, console);

  // 9-14. The world and the first state.
  LoadTrace trace;
  if (state.player_name == kTraceName) {
    trace = [&console](int room) {
      console.print_number(room);
      console.print_text("DONE");
      console.end_line();
    };
  }
  set_up_world(state, trace);
  console.clear_screen();
}

}  // namespace marrowen
