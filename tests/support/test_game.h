// Test fixtures: a recording screen back end with scripted input, a fake clock, and a whole
// game (state, console, random source) ready at the first description of room 1.
#pragma once

#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/page_buffer.h"
#include "console/random.h"
#include "endgame/high_scores.h"
#include "platform/clock.h"
#include "console/terminal.h"
#include "world/game_state.h"

namespace marrowen::testing {

// One screen row with the colour of each character.
struct ScreenRow {
  std::string text;
  std::vector<int> colours;
  // The colour of the first character of `piece` in this row, or -1 when it is not there.
  int colour_of(std::string_view piece) const;
};

// Records every row ever drawn (a clear starts a new page but keeps the old rows in the
// transcript) and feeds scripted lines to read_line; after the last one the input ends.
class RecordingTerminal : public PageTerminal {
 public:
  void clear() override;
  std::optional<std::string> read_line(size_t max_chars, int column, int colour) override;
  bool echoes_input() const override { return false; }
  void flush() override {}

  void add_input(std::string line) { input_.push_back(std::move(line)); }
  size_t input_left() const { return input_.size(); }

  // Every row so far, the cleared pages first. The cursor's row is included when it holds text.
  std::vector<ScreenRow> rows() const;
  // The text of every row.
  std::vector<std::string> lines() const;
  // The rows of the current page only (since the last clear).
  std::vector<ScreenRow> page_rows() const;
  // Forgets everything drawn so far (the cursor stays where it is).
  void forget();
  int clears() const { return clears_; }
  int reads() const { return reads_; }

 private:
  std::vector<ScreenRow> transcript_;
  std::deque<std::string> input_;
  int clears_ = 0;
  int reads_ = 0;
};

// A clock that stands still until slept on; each sleep moves it on by the time asked for, the
// time of day turning to 0 at midnight.
class FakeClock : public Clock {
 public:
  double seconds_since_midnight() override { return now; }
  void sleep_for(double seconds) override {
    now += seconds;
    if (now >= 86400) now -= 86400;
    ++naps;
  }
  Date today() override { return date; }

  double now = 12 * 3600;
  int naps = 0;  // the number of sleeps
  Date date{7, 4, 1998};
};

using Lines = std::vector<std::string>;

// The text of each row.
inline Lines texts(const std::vector<ScreenRow>& rows) {
  Lines lines;
  for (const ScreenRow& row : rows) lines.push_back(row.text);
  return lines;
}

// The rooms that the fixtures stand in, by what they are.
namespace room {
inline constexpr int kCourtyard = 1;  // Merlin's, with the AXE
inline constexpr int kHallway = 2;    // an elf
inline constexpr int kEastGate = 3;   // a gatecrusher
inline constexpr int kFountain = 4;   // a sign and the CAKE
inline constexpr int kArsenal = 5;
inline constexpr int kBallroom = 6;     // a butler, who steals in a fight
inline constexpr int kGallery = 11;     // the spiral door, locked
inline constexpr int kKitchens = 15;    // the FISH
inline constexpr int kWineCellar = 17;  // the safe
inline constexpr int kThiefsRoad = 20;  // a dirt road with a thief
inline constexpr int kEmptyRoad = 22;   // a dirt road with nothing in it
inline constexpr int kGuardWall = 25;   // the west way, locked
inline constexpr int kGreenbow = 27;
inline constexpr int kGully = 28;       // the CAKE again
inline constexpr int kGreatGates = 30;  // locked
inline constexpr int kRiverBank = 34;   // a door, locked
inline constexpr int kMagicForest = 35;
inline constexpr int kMagicHouse = 36;       // the BLUE SCROLL
inline constexpr int kFortressGates = 39;    // the fortress door, locked
inline constexpr int kFortressPassage = 45;  // Dr Doom
inline constexpr int kIceRoad = 47;
inline constexpr int kBottomlessPit = 65;  // no way out
inline constexpr int kBeach = 72;
inline constexpr int kUnderTheOcean = 73;     // a squid
inline constexpr int kOceanFloor = 80;        // underwater, the FISH
inline constexpr int kLairEntrance = 82;      // underwater, a monster
inline constexpr int kTwilightZone = 88;      // the black door, locked
inline constexpr int kInnerTwilight = 90;     // the darker black door, locked
inline constexpr int kDarkTwilight = 97;      // dark
inline constexpr int kSanctum = 99;           // the cup, guarded by the Invisible Elemental
inline constexpr int kSevenMileIsland = 103;  // the star gate, locked
inline constexpr int kSecretCave = 104;
inline constexpr int kRopeBridge = 105;  // a way up
inline constexpr int kStarGates = 106;
inline constexpr int kSiriusChamber = 107;
inline constexpr int kSiriusInnerChamber = 108;  // dark
inline constexpr int kDenebsInnerChamber = 110;  // dark
inline constexpr int kPillarFoot = 114;          // a way up
inline constexpr int kPillarTop = 115;           // the last room, with the phoenix's ashes
}  // namespace room

// A whole game at the first description of room 1, with the name "Ann " unless given.
struct TestGame {
  explicit TestGame(std::string_view name = "Ann", std::string_view scroll_answer = "Y");

  // Stands in `number` as the turn loop leaves the player after describing it.
  TestGame& in(int number) {
    state.current_room = static_cast<float>(number);
    state.described_room = static_cast<float>(number);
    return *this;
  }
  TestGame& holding(std::initializer_list<int> items) {
    for (const int item : items) state.carried[static_cast<size_t>(item)] = 1;
    return *this;
  }
  TestGame& holding(const std::vector<int>& items) {
    for (const int item : items) state.carried[static_cast<size_t>(item)] = 1;
    return *this;
  }
  Room& room(int number) { return state.rooms[static_cast<size_t>(number)]; }

  // Runs one command pass (the whole command chain) on `line` and returns the lines it printed.
  std::vector<std::string> obey(std::string_view line);
  // The same as obey(), under the chain's own name, for the tests of its stages.
  std::vector<std::string> dispatch(std::string_view line);
  // Lines printed since the last call of obey, dispatch or printed().
  std::vector<std::string> printed();

  GameState state;
  // The end sequence keeps its scores in real files, as the game does.
  HighScoreFile high_scores;
  RecordingTerminal terminal;
  FakeClock clock;
  RandomSource random{12345};
  Console console{terminal, clock, random};
};

}  // namespace marrowen::testing
