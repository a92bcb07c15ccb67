// The rows of the world tables. Every number is a single-precision float, exactly as the
// world data holds it; a number that names a row of another table is turned into an index with
// to_index() where it is used.
#pragma once

#include <array>
#include <string>

namespace marrowen {

inline constexpr int kItemCount = 40;
inline constexpr int kMonsterCount = 51;
inline constexpr int kRoomCount = 115;
inline constexpr int kLevelCount = 47;
inline constexpr int kNoticeCount = 15;  // rows loaded from the world data
inline constexpr int kNoticeRows = 44;   // any room feature code can look up a notice row

struct Item {
  std::string name;
  float strength = 0;
  float kind = 0;  // 1 carried, 2 worn
  bool operator==(const Item&) const = default;
};

struct Monster {
  std::string name;
  float hit_points = 0;
  float weapon = 0;  // the damage of a blow; its fraction marks fireballs and thefts
  float points = 0;
  bool operator==(const Monster&) const = default;
};

// A monster's three numbers, as a fight and the kill score read them. Of all the monsters only
// the phoenix's change in play, each time it rises.
struct MonsterStats {
  float hit_points = 0;
  float weapon = 0;
  float points = 0;
};

// The weight of a monster's hit points in what it is worth, in the kill score and in the
// developer's point totals: the single-precision number nearest 0.35, a little below it. The
// gatecrusher's 86 and Arcturus's 296 depend on that.
inline constexpr double kHitPointWeight = static_cast<double>(0.35f);

// Exit numbers for the four compass directions; exits[0] is unused so the index is the rule's.
inline constexpr int kNorth = 1;
inline constexpr int kSouth = 2;
inline constexpr int kWest = 3;
inline constexpr int kEast = 4;

// Feature codes of a room besides the notice numbers 1..15.
inline constexpr int kFeatureUp = 22;
inline constexpr int kFeatureDark = 33;
inline constexpr int kFeatureUnderwater = 44;

// What a room says: fixed once the world is loaded.
struct RoomText {
  std::string description;
  std::string blocked_command;
  bool operator==(const RoomText&) const = default;
};

// What a room holds: the fields that change in play (an unlocked exit, a killed or summoned
// monster, an object taken or dropped, a flooded room).
struct Room {
  std::array<float, 5> exits{};
  float monster = 0;
  float object = 0;
  float feature = 0;
};

struct Notice {
  std::string name;
  std::string verb;
  std::string text;
  float value = 0;
  bool operator==(const Notice&) const = default;
};

}  // namespace marrowen
