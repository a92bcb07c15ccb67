// The state of a game, in two parts: the world as loaded, which never changes, and what changes
// in play.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/numbers.h"
#include "world/tables.h"

namespace marrowen {

// Item and monster numbers that the rules name.
namespace item {
inline constexpr int kNothing = 0;
inline constexpr int kFortKey = 2;
inline constexpr int kCrossbow = 5;
inline constexpr int kArmour = 6;
inline constexpr int kCake = 8;
inline constexpr int kAxe = 9;
inline constexpr int kCup = 10;
inline constexpr int kKey = 11;
inline constexpr int kFish = 12;
inline constexpr int kKeyWest = 13;
inline constexpr int kRedScroll = 14;
inline constexpr int kBlueScroll = 15;
inline constexpr int kGreenScroll = 16;
inline constexpr int kDiamondRing = 17;
inline constexpr int kIceRing = 19;
inline constexpr int kWhiteScroll = 20;
inline constexpr int kDivingSuit = 21;
inline constexpr int kFireballStaff = 22;
inline constexpr int kPinkScroll = 23;
inline constexpr int kDemonsBracelet = 24;
inline constexpr int kSeaweed = 25;
inline constexpr int kPurpleScroll = 26;
inline constexpr int kBlackKey = 27;
inline constexpr int kCoralKey = 28;
inline constexpr int kSpiral = 29;
inline constexpr int kOpaqueHelmet = 31;
inline constexpr int kLantern = 32;
inline constexpr int kSmallBlackKey = 33;
inline constexpr int kDecorativeKey = 34;
inline constexpr int kMirror = 36;
inline constexpr int kStarblazeKey = 37;
inline constexpr int kStarShield = 38;
inline constexpr int kAshes = 40;
}  // namespace item

namespace monster {
inline constexpr int kElf = 1;
inline constexpr int kObiWan = 9;
inline constexpr int kThief = 11;
inline constexpr int kLion = 15;
inline constexpr int kDragon = 18;
inline constexpr int kDrDoom = 19;
inline constexpr int kIceMiner = 22;
inline constexpr int kUntouchable = 24;
inline constexpr int kSquid = 29;
inline constexpr int kInvisible = 41;
inline constexpr int kGhost = 49;
inline constexpr int kPhoenix = 51;
}  // namespace monster

// The build passes the version as a definition; installed headers have it in a header of its own.
#ifndef MARROWEN_VERSION
#include "marrowen_version.h"
#endif

// What the screens call the game, its version as they print a number (a blank for the sign, the
// digits, a blank), and the year of the credit.
inline constexpr std::string_view kTitle = "Marrowen";
inline constexpr std::string_view kVersionPiece = " " MARROWEN_VERSION " ";
inline constexpr int kCreditYear = 2026;

// How the adventure stands: a quit stays a quit, a death is undone when the player is healed
// before the end is noticed.
enum class GameOver : unsigned char { kPlaying, kDied, kQuit };

// What the world data gives: loaded once at start-up and only read from then on. Every game of
// one program holds the same world, so a snapshot leaves it out.
struct World {
  // The maker's name, spelt by the first values of the world data.
  std::string credit;

  // The world tables; row 0 of each exists besides the loaded rows. The phoenix's row holds its
  // first life; the lives it rises to are PlayState::phoenix.
  std::array<Item, kItemCount + 1> items{};
  std::array<Monster, kMonsterCount + 1> monsters{};
  std::array<RoomText, kRoomCount + 1> room_texts{};
  std::array<Notice, kNoticeRows + 1> notices{};
  std::array<float, kLevelCount + 1> level_thresholds{};

  bool operator==(const World&) const = default;
};

// The rooms of a game, with a mark on each room that may have been written since the marks were
// last taken. Every way to a room that could write it marks it: a reference that is not const,
// a walk over the table that is not const, the copy of a whole table (which marks every room).
// What is worked out from the rooms once and kept (the state key's digest of each room) then
// needs to look again only at the marked rooms. A reference kept from one line to the next
// would write unmarked: the rules hold none.
class RoomTable {
 public:
  static constexpr size_t kSize = kRoomCount + 1;

  RoomTable() { mark_all(); }
  RoomTable(const RoomTable& other) : rooms_(other.rooms_) { mark_all(); }
  RoomTable& operator=(const RoomTable& other) {
    rooms_ = other.rooms_;
    mark_all();
    return *this;
  }
  ~RoomTable() = default;

  Room& operator[](size_t number) {
    marks_[number / 64] |= uint64_t{1} << (number % 64);
    return rooms_[number];
  }
  const Room& operator[](size_t number) const { return rooms_[number]; }

  Room* begin() {
    mark_all();
    return rooms_.data();
  }
  Room* end() { return rooms_.data() + kSize; }
  const Room* begin() const { return rooms_.data(); }
  const Room* end() const { return rooms_.data() + kSize; }
  static constexpr size_t size() { return kSize; }
  const std::array<Room, kSize>& all() const { return rooms_; }

  // The rooms marked since the marks were last taken (bit r % 64 of word r / 64 for room r), and
  // no room marked from here on. One reader of the marks for each table: a second would find
  // them taken.
  using Marks = std::array<uint64_t, (kSize + 63) / 64>;
  Marks take_marks() const {
    const Marks marks = marks_;
    marks_ = {};
    return marks;
  }

 private:
  void mark_all() {
    for (size_t w = 0; w < marks_.size(); ++w) {
      const size_t rooms_in_word = std::min<size_t>(64, kSize - 64 * w);
      marks_[w] = rooms_in_word == 64 ? ~uint64_t{0} : (uint64_t{1} << rooms_in_word) - 1;
    }
  }

  std::array<Room, kSize> rooms_{};
  // The marks are a note of where to look, not part of the state: a reader of a const table
  // may take them.
  mutable Marks marks_{};
};

// What changes in play, and nothing else: the player, what the rooms hold, the phoenix, and the
// settings the player gave at start-up. A snapshot of a game is this part with the random
// generator and the session's count of moves (agent/snapshot.cpp lists its fields one by one).
struct PlayState {
  // The player.
  float current_room = 0;
  float described_room = 0;
  float hit_points = 0;
  float level = 0;
  float points = 0;
  float hit_roll = 0;
  // Derived from what is carried, never set on its own: compute_armour works it out at the start
  // of every command pass and before each of the foe's blows in a fight.
  float armour = 0;
  bool knight = false;
  bool immortal = false;  // the developer mode
  GameOver game_over = GameOver::kPlaying;
  std::array<float, kItemCount + 1> carried{};
  float hits_for = 0;
  float hits_against = 0;
  float merlin_visits = 0;
  float phoenix_rebirths = 0;

  // The monster of the last KILL; the end sequence names it as the killer.
  float foe = 0;

  // The rooms' exits, monsters, objects and features, as loaded and as play has changed them.
  RoomTable rooms;
  // The phoenix's numbers in its present life.
  MonsterStats phoenix;

  // Start-up settings: the name (the developer's confirmation and the end of the game rewrite
  // it) and the answer to the scrolling question.
  std::string player_name;
  std::string scroll_answer;

  // Lookups that turn a stored number into a row. The room number is checked by the callers
  // (the guards of the command chain keep it inside the map).
  Room& room(double number);
  const Room& room(double number) const;
  Room& here() { return room(current_room); }
  const Room& here() const { return room(current_room); }

  // True when `number` names an item row whose carried flag is 1; numbers outside the table
  // are simply not carried.
  bool carries(double number) const;

  bool is_dead() const { return hit_points <= 0; }
  bool has_cup() const { return carried[item::kCup] == 1; }
};

// Everything one game remembers: the world, what changes in play, and the line being obeyed.
// One GameState lives from start-up to the end of the program and is passed by reference to the
// rules; a test builds its own. The two parts are bases rather than members so that the rules
// read `state.items` and `state.hit_points` alike, whichever part holds them; the part that
// play reads and writes all the time comes first (a step runs some 6% faster so than with the
// world's twelve kilobytes of tables before it).
struct GameState : PlayState, World {
  // The line being obeyed; the command chain rewrites it for the stages after.
  std::string command;

  // What room `number` says (its description and the command its monster blocks); checked as
  // room() is.
  const RoomText& room_text(double number) const;
  const RoomText& here_text() const { return room_text(current_room); }

  // A monster's numbers as they stand now: the table's, but the phoenix's present life. The
  // caller has checked the row.
  MonsterStats monster_stats(int monster) const {
    if (monster == monster::kPhoenix) return phoenix;
    const Monster& row = monsters[static_cast<size_t>(monster)];
    return {row.hit_points, row.weapon, row.points};
  }
};

// Whether `number` is a row of a table with rows 0..count.
inline bool is_row(double number, int count) {
  const long long index = to_index(number);
  return index >= 0 && index <= count;
}
// The row `number` names, or row 0 when it names none.
inline int row_or_zero(double number, int count) {
  return is_row(number, count) ? static_cast<int>(to_index(number)) : 0;
}

// The rules look rooms up and test carried flags many times a line: these stay inline, with the
// throw of a room number outside the map out of the way.
[[noreturn]] void throw_room_outside_map();

inline size_t room_row(double number) {
  if (!is_row(number, kRoomCount)) [[unlikely]]
    throw_room_outside_map();
  return static_cast<size_t>(to_index(number));
}

inline Room& PlayState::room(double number) { return rooms[room_row(number)]; }
inline const Room& PlayState::room(double number) const { return rooms[room_row(number)]; }
inline const RoomText& GameState::room_text(double number) const {
  return room_texts[room_row(number)];
}

inline bool PlayState::carries(double number) const {
  return is_row(number, kItemCount) && carried[static_cast<size_t>(to_index(number))] == 1;
}

}  // namespace marrowen
