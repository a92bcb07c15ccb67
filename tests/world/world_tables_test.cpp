// The world as loaded must equal the tables of the game's design, row by row.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "game/startup.h"
#include "world/game_state.h"
#include "world/loader.h"
#include "world/world_data.h"
#include "world/world_reader.h"

namespace marrowen {
namespace {

// One row of the item table as the test expects it. The numbers are held as double so that they
// can be written as plain decimals; the test narrows them to float before comparing, since the
// loaded items hold single-precision values.
struct ExpectedItem {
  // Row number counted from 1. It is both the index into the loaded table and the label
  // SCOPED_TRACE prints when the row fails.
  int number;
  std::string_view name;
  double strength;
  int kind;
};
// One monster as the test expects it. Some weapon values have a fraction, such as 13.1, which
// float and double round differently, so these fields must be cast to float before an exact
// comparison.
struct ExpectedMonster {
  int number;
  std::string_view name;
  double hit_points;
  double weapon;
  double points;
};
// One room as the test expects it. The loader spreads a room over two tables, RoomText for the two
// strings and Room for the numbers, and both are looked up by the same room number.
struct ExpectedRoom {
  int number;
  std::string_view description;
  // Compared with RoomText::blocked_command as exact text. Short forms such as "G", "RE" and "REC"
  // are values in their own right and must not be lengthened to a full command word.
  std::string_view blocked;
  // The order is north, south, west, east, as the rows themselves show. The pit is room 65: room
  // 62 has its steep bank to the north and 65 in place 0, room 98 to the west and 65 in place 2,
  // room 64 to the east and 65 in place 3. An exit may lead back to its own room, as three of room
  // 17's do.
  int exits[4];
  // 0 matches no row of the monster table, whose numbers start at 1; the other values here are
  // rows of that table, up to 51 in room 115.
  int monster;
  // 0 matches no row of the item table either; the other values are item numbers, up to 40 in room
  // 115.
  int object;
  // Not always a row of the notice table below: that has 15 rows, while values here go up to 44.
  int feature;
};
// One notice as the test expects it. The loaded Notice has a fourth member, value, which is left
// out here because the test expects 0 for it in every listed row.
struct ExpectedNotice {
  int number;
  std::string_view name;
  std::string_view verb;
  std::string_view text;
};

// Numbers must run from 1 to 40 without a gap or a repeat. The test checks only how many rows
// there are, so a repeated number would pass that check and leave another item uncompared.
constexpr ExpectedItem kExpectedItems[] = {
    {1, "DAGGER", 10, 1},
    {2, "FORT KEY", 2, 1},
    {3, "BAYONET", 20, 1},
    {4, "MORNING STAR", 16, 1},
    {5, "CROSSBOW", 27, 1},
    {6, "ARMOUR", 2, 2},
    {7, "KENOBI'S STAFF", 30, 1},
    {8, "CAKE", 0, 1},
    {9, "AXE", 9, 1},
    {10, "CUP OF JUSTICE", 2, 1},
    {11, "KEY", 2, 1},
    {12, "FISH", 1, 1},
    {13, "KEY WEST", 2, 1},
    {14, "RED SCROLL", 0, 1},
    {15, "BLUE SCROLL", 0, 1},
    {16, "GREEN SCROLL", 0, 1},
    {17, "DIAMOND RING", 0, 2},
    {18, "ICE GUN", 32, 1},
    {19, "ICE RING", 0, 2},
    {20, "WHITE SCROLL", 0, 1},
    {21, "DIVING SUIT", 0, 2},
    {22, "FIREBALL STAFF", 24, 1},
    {23, "PINK SCROLL", 0, 1},
    {24, "DEMON'S BRACELET", 0, 2},
    {25, "SEAWEED", 1, 1},
    {26, "PURPLE SCROLL", 0, 1},
    {27, "BLACK KEY", 2, 1},
    {28, "CORAL KEY", 2, 1},
    {29, "SPIRAL OF TRUTH", 2, 1},
    {30, "SCYTHE OF DEATH", 35, 1},
    {31, "OPAQUE HELMET", 0, 2},
    {32, "LANTERN", 2, 1},
    {33, "SMALL BLACK KEY", 2, 1},
    {34, "DECORATIVE KEY", 2, 1},
    {35, "BROADSWORD", 14, 1},
    {36, "MIRROR", 5, 1},
    {37, "STARBLAZE KEY", 2, 1},
    {38, "STAR SHIELD", 0, 2},
    {39, "BLUE SUEDE SHOES", 5, 2},
    {40, "THE ASHES", 0, 1},
};

// Weapon values are written as short decimals and become the nearest float in the test. For
// example 10.2 is about 10.19999999999999929 as a double but 10.19999980926513671875 as a float.
constexpr ExpectedMonster kExpectedMonsters[] = {
    {1, "an elf", 15, 2, 2},
    {2, "an earth guardian", 125, 7, 100},
    {3, "a ninja guard", 75, 5, 45},
    {4, "the armourer", 90, 3, 20},
    {5, "a gardener", 90, 8, 75},
    {6, "a gatecrusher", 100, 7, 90},
    {7, "a guard", 45, 4, 25},
    {8, "the Swamp Monster", 250, 5, 110},
    {9, "Obi-Wan Kenobi", 360, 13.1, 300},
    {10, "a large snake", 70, 7, 55},
    {11, "a thief", 85, 5, 25},
    {12, "Crunch Monster", 210, 7, 200},
    {13, "a fudgegator", 85, 8, 90},
    {14, "a twilight monster", 65, 6, 45},
    {15, "a lion", 75, 7, 60},
    {16, "a wood rat", 45, 4, 25},
    {17, "the evil cloned brother of Baron Snozz", 315, 9, 180},
    {18, "a dragon", 255, 6.1, 135},
    {19, "Dr.Doom", 430, 15.1, 375},
    {20, "an Icekeeper", 265, 11, 220},
    {21, "the Dominion Monarch", 320, 8.1, 175},
    {22, "an Ice Miner", 90, 7, 90},
    {23, "an Ice Guard", 205, 7, 100},
    {24, "the Untouchable Elemental", 110, 21, 200},
    {25, "a fire guardian", 335, 12.3, 195},
    {26, "the hound of the baskervilles", 310, 8, 190},
    {27, "a marsh snake", 100, 7, 95},
    {28, "the evil eagle", 295, 8, 160},
    {29, "a squid", 80, 7, 60},
    {30, "the Demon of the Deep", 335, 12, 220},
    {31, "a blue whale", 555, 5, 195},
    {32, "a tooth shark", 125, 12, 185},
    {33, "a deep-sea magician", 120, 8.3, 100},
    {34, "a water guardian", 225, 8, 165},
    {35, "a coral", 10, 2, 3},
    {36, "DEATH", 230, 21.3, 310},
    {37, "a superior knight", 530, 24.3, 440},
    {38, "a butler", 25, 5.3, 38},
    {39, "an air guardian", 300, 13, 195},
    {40, "the ghost of Christmas past", 370, 26, 340},
    {41, "the Invisible Elemental", 500, 27.1, 465},
    {42, "a Black Knight", 400, 20.1, 400},
    {43, "a spider", 90, 5, 65},
    {44, "Rigel", 310, 11.1, 225},
    {45, "Sirius", 210, 19, 275},
    {46, "the Starblazer", 345, 21.1, 315},
    {47, "Deneb", 195, 10.1, 175},
    {48, "a red vampire", 335, 10.2, 200},
    {49, "the ghost of Barnaby Quell", 195, 8, 100},
    {50, "Arcturus", 200, 17, 235},
    {51, "a phoenix", 65, 7, 40},
};

// Descriptions are compared letter by letter, so the spelling must stay as the data has it,
// "magnificant" in room 49 included. Where a description is split over two literals the compiler
// joins them with nothing between, so the blank before the closing quote of the first part
// ("making ") belongs to the text.
constexpr ExpectedRoom kExpectedRooms[] = {
    {1, "in the courtyard of a castle", "TALK", {2, 4, 5, 3}, 0, 9, 4},
    {2, "in the hallway", "GET", {6, 1, 2, 2}, 1, 0, 0},
    {3, "at the East Gate", "E", {3, 3, 1, 8}, 6, 0, 0},
    {4, "by the Fountain Of Truth", "EAT", {1, 7, 4, 4}, 0, 8, 9},
    {5, "in the arsenal", "GET", {5, 102, 100, 1}, 42, 0, 14},
    {6, "in the grand ballroom", "EAT", {11, 2, 14, 12}, 38, 0, 0},
    {7, "by the greenhouse", "GET", {4, 19, 7, 7}, 5, 0, 0},
    {8, "walking round the garden", "GET", {10, 9, 3, 8}, 1, 1, 0},
    {9, "at the edge of the murky swamp", "GET", {8, 9, 9, 18}, 8, 4, 0},
    {10, "amongst the shrubbery", "N", {13, 8, 10, 10}, 6, 0, 0},
    {11, "at the Gallery. Many paintings hang around here.", "GET", {11, 6, 11, 11}, 7, 0, 12},
    {12, "in the castle armoury. Some armour hangs on the wall", "GET", {12, 12, 6, 13}, 4, 6, 7},
    {13, "on the turret overlooking the garden", "GET", {13, 10, 12, 13}, 7, 8, 0},
    {14, "in the west wing", "N", {16, 14, 15, 6}, 3, 0, 0},
    {15, "in the kitchens", "N", {17, 15, 67, 14}, 0, 12, 0},
    {16, "in the big bedroom", "GET", {16, 14, 16, 16}, 6, 11, 0},
    {17, "in the wine cellar", "S", {17, 15, 17, 17}, 0, 0, 1},
    {18, "in the depths of the swamp", "GET", {61, 55, 9, 18}, 13, 0, 0},
    {19, "at the south gate", "E", {7, 19, 22, 25}, 6, 0, 0},
    {20, "on a dirt road", "GET", {22, 24, 21, 20}, 11, 0, 0},
    {21, "beside the looming Tower of Terror", "N", {23, 21, 21, 20}, 12, 0, 0},
    {22, "on a dirt road", "GET", {22, 20, 22, 19}, 0, 0, 0},
    {23, "nowhere ... you have entered - The Twilight Zone", "GET", {88, 21, 23, 23}, 14, 0, 0},
    {24, "on a dirt road", "GET", {20, 27, 72, 28}, 0, 0, 0},
    {25,
     "standing by a giant guard wall with a high lookout tower.",
     "E",
     {114, 46, 19, 25},
     3,
     0,
     2},
    {26, "on Key Largo", "GET", {93, 26, 25, 30}, 10, 8, 0},
    {27, "in Greenbow; Alabama.", "N", {24, 27, 27, 27}, 13, 12, 3},
    {28, "walking through a rocky gully", "GET", {28, 105, 24, 29}, 0, 8, 0},
    {29, "in old Ben's house", "GET", {29, 29, 28, 29}, 9, 7, 0},
    {30, "by the Great Gates to the Magic Forest", "GET", {30, 30, 26, 30}, 0, 0, 13},
    {31, "walking through the mysterious Magic Forest", "GET", {31, 31, 30, 32}, 16, 0, 0},
    {32, "walking through the mysterious Magic Forest", "GET", {33, 37, 31, 32}, 0, 0, 0},
    {33, "walking through the mysterious Magic Forest", "GET", {113, 32, 35, 34}, 0, 0, 0},
    {34, "standing on the bank of a river in the Forest", "RE", {34, 34, 33, 34}, 0, 12, 10},
    {35, "walking through the mysterious Magic Forest", "R", {36, 35, 35, 33}, 16, 0, 0},
    {36,
     "inside a Magic House in the Forest. Now this IS spooky...",
     "R",
     {36, 35, 36, 36},
     0,
     15,
     5},
    {37, "walking through the mysterious Magic Forest", "GET", {32, 37, 38, 37}, 16, 0, 0},
    {38, "walking through the mysterious Magic Forest", "GET", {38, 39, 38, 37}, 0, 0, 0},
    {39, "at the gates of Baron Snozz's Stone Fortress", "S", {38, 39, 39, 39}, 6, 0, 8},
    {40, "in the entrance hall of the fortress", "GET", {39, 40, 41, 40}, 0, 33, 0},
    {41, "walking down a passage in the evil fortress", "S", {41, 42, 41, 40}, 18, 0, 0},
    {42, "walking down a passage in the evil fortress", "E", {41, 42, 42, 43}, 28, 16, 0},
    {43, "walking down a passage in the evil fortress", "E", {43, 43, 42, 44}, 17, 0, 0},
    {44, "walking down a passage in the evil fortress", "N", {45, 44, 43, 44}, 25, 0, 0},
    {45, "at the end of a passage in the evil fortress", "G", {45, 44, 40, 45}, 19, 29, 0},
    {46, "at the entrance to the Ice Kingdom", "GET", {25, 47, 46, 51}, 0, 14, 0},
    {47, "walking down the main road of the Ice Kingdom", "GET", {46, 48, 47, 47}, 23, 15, 0},
    {48, "walking down the main road of the Ice Kingdom", "GET", {47, 49, 48, 50}, 0, 0, 0},
    {49, "in the magnificant Ice Palace", "GET", {48, 49, 49, 49}, 21, 2, 0},
    {50, "in the glistening Ice Station", "GET", {50, 50, 48, 50}, 23, 19, 0},
    {51, "walking down a narrow Ice Passage", "GET", {51, 51, 46, 52}, 22, 0, 0},
    {52, "walking down a narrow Ice Passage", "GET", {52, 53, 51, 52}, 0, 20, 0},
    {53, "in the sparkling tunnels of the Ice Mine", "GET", {52, 53, 54, 53}, 22, 0, 0},
    {54, "in the sparkling tunnels of the Ice Mine", "GET", {54, 54, 54, 53}, 20, 18, 0},
    {55,
     "treading your way carefully through the horrible mire. Mist hangs in the air making "
     "everywhere look the same",
     "GET",
     {18, 55, 98, 56},
     0,
     0,
     0},
    {56,
     "treading your way carefully through the horrible mire. Mist hangs in the air making "
     "everywhere look the same",
     "GET",
     {63, 57, 55, 59},
     27,
     0,
     0},
    {57,
     "treading your way carefully through the horrible mire. Mist hangs in the air making "
     "everywhere look the same",
     "GET",
     {56, 66, 57, 58},
     0,
     0,
     0},
    {58, "you are in the hound's pit", "GET", {58, 58, 57, 58}, 26, 17, 0},
    {59,
     "treading your way carefully through the horrible mire. Mist hangs in the air making "
     "everywhere look the same",
     "GET",
     {64, 59, 56, 60},
     0,
     16,
     0},
    {60,
     "treading your way carefully through the horrible mire. Mist hangs in the air making "
     "everywhere look the same",
     "GET",
     {60, 60, 59, 60},
     11,
     0,
     0},
    {61,
     "treading your way carefully through the horrible mire. Mist hangs in the air making "
     "everywhere look the same",
     "GET",
     {61, 18, 61, 62},
     0,
     0,
     0},
    {62,
     "treading your way carefully through the horrible mire. Mist hangs in the air making "
     "everywhere look the same. North there is a steep bank.",
     "GET",
     {65, 63, 61, 62},
     27,
     0,
     0},
    {63,
     "treading your way carefully through the horrible mire. Mist hangs in the air making "
     "everywhere look the same",
     "GET",
     {62, 56, 63, 64},
     0,
     12,
     0},
    {64,
     "treading your way carefully through the horrible mire. Mist hangs in the air making "
     "everywhere look the same. East there is a steep bank.",
     "GET",
     {64, 59, 63, 65},
     27,
     0,
     0},
    {65, "sliding down a bank into a bottomless pit!", "REC", {65, 65, 65, 65}, 27, 0, 0},
    {66,
     "treading your way carefully through the horrible mire. Mist hangs in the air making "
     "everywhere look the same",
     "GET",
     {57, 66, 66, 66},
     0,
     0,
     0},
    {67, "sneaking down through the servant's quarters", "S", {69, 68, 67, 15}, 7, 0, 0},
    {68, "sneaking down through the servant's quarters", "GET", {67, 68, 68, 68}, 0, 8, 0},
    {69, "sneaking down through the servant's quarters", "N", {71, 67, 70, 69}, 7, 0, 0},
    {70, "in the servant's bedroom", "E", {70, 70, 70, 69}, 0, 34, 0},
    {71, "in the wardrobe!", "GET", {71, 69, 71, 71}, 0, 21, 0},
    {72, "relaxing on the beach", "GET", {72, 76, 73, 24}, 0, 0, 0},
    {73, "deep under the ocean", "GET", {74, 73, 81, 72}, 29, 0, 44},
    {74, "swimming down a tunnel in the ocean", "GET", {75, 73, 74, 74}, 0, 12, 44},
    {75, "swimming down a tunnel in the ocean", "GET", {75, 74, 75, 75}, 33, 22, 44},
    {76, "deep under the ocean", "GET", {72, 77, 76, 76}, 0, 12, 44},
    {77, "deep under the ocean", "GET", {76, 77, 78, 84}, 35, 0, 44},
    {78, "deep under the ocean", "GET", {79, 78, 78, 77}, 29, 0, 44},
    {79, "deep under the ocean", "GET", {79, 78, 80, 79}, 0, 26, 44},
    {80, "deep under the ocean", "GET", {81, 82, 80, 79}, 0, 12, 44},
    {81, "deep under the ocean", "GET", {81, 80, 81, 73}, 0, 25, 44},
    {82, "at the entrance to the lair", "W", {80, 82, 83, 82}, 34, 0, 44},
    {83, "in the Demon's lair", "G", {83, 83, 83, 82}, 30, 24, 44},
    {84, "deep under the ocean", "GET", {101, 86, 77, 85}, 0, 0, 44},
    {85, "deep under the ocean", "GET", {85, 87, 84, 85}, 32, 0, 44},
    {86, "deep under the ocean", "GET", {84, 86, 86, 86}, 29, 0, 44},
    {87, "deep under the ocean", "GET", {85, 87, 87, 87}, 31, 28, 44},
    {88, "nowhere ... you are inside - The Twilight Zone", "GET", {88, 23, 88, 89}, 14, 0, 11},
    {89, "nowhere ... you are inside - The Twilight Zone", "GET", {89, 89, 88, 89}, 14, 13, 0},
    {90, "The Twilight Zone", "GET", {90, 90, 90, 90}, 36, 30, 11},
    {91, "in the shining chamber of justice", "W", {91, 91, 96, 11}, 37, 0, 0},
    {92, "in the watery pools of magic", "GET", {92, 92, 34, 92}, 34, 23, 44},
    {93, "on Long Key", "S", {94, 26, 93, 93}, 16, 8, 0},
    {94, "on Seven Mile Bridge", "GET", {95, 93, 94, 94}, 0, 25, 0},
    {95, "on Seven Mile Bridge", "GET", {95, 94, 95, 103}, 0, 12, 0},
    {96, "in the shining chamber of justice", "W", {96, 96, 99, 91}, 40, 0, 0},
    {97, "The Twilight Zone", "GET", {97, 97, 97, 97}, 39, 31, 33},
    {98,
     "treading your way carefully through the horrible mire. Mist hangs in the air making "
     "everywhere look the same. West there is a steep bank.",
     "GET",
     {98, 98, 65, 55},
     0,
     32,
     0},
    {99, "in the sanctum of the shining chamber of justice", "GET", {99, 99, 99, 96}, 41, 10, 0},
    {100, "in the back of the arsenal", "GET", {100, 100, 100, 5}, 2, 3, 6},
    {101, "deep under the ocean", "GET", {101, 84, 101, 101}, 0, 35, 44},
    {102, "in an old store cupboard", "GET", {5, 102, 102, 102}, 43, 36, 0},
    {103, "on Seven Mile Island", "GET", {103, 103, 95, 103}, 10, 0, 15},
    {104, "in a secret cave on Seven Mile Island", "GET", {104, 104, 103, 104}, 50, 38, 0},
    {105, "on a rope bridge", "U", {28, 105, 105, 105}, 48, 0, 22},
    {106, "at the gates to the stars", "R", {106, 106, 106, 107}, 0, 0, 0},
    {107, "in Sirius' chamber", "E", {111, 109, 106, 108}, 45, 0, 0},
    {108, "in Sirius' inner chamber", "GET", {108, 108, 107, 108}, 0, 12, 33},
    {109, "in Deneb's chamber", "E", {107, 109, 109, 110}, 47, 0, 0},
    {110, "in Deneb's inner chamber", "RE", {110, 110, 110, 110}, 46, 0, 33},
    {111, "in Rigel's chamber", "E", {111, 107, 111, 112}, 44, 0, 0},
    {112, "in Rigel's inner chamber", "GET", {112, 112, 111, 112}, 0, 37, 33},
    {113, "at the gates of Graceland", "GET", {113, 33, 113, 113}, 49, 39, 0},
    {114, "at the foot of a tall pillar", "GET", {114, 25, 114, 114}, 0, 0, 22},
    {115, "at the top of a tall pillar", "GET", {115, 115, 115, 115}, 51, 40, 0},
};

// Texts must match the data exactly, punctuation and blanks included. As in the room table, a text
// split over several literals keeps its blank at the end of the earlier piece, as in "to " before
// "kill."
constexpr ExpectedNotice kExpectedNotices[] = {
    {1, "a safe", "READ", "Use UNLOCK to open - with a key"},
    {2, "the west way door", "READ", "Use UNLOCK to open - with a key"},
    {3, "Forrest Gump", "TALK",
     "Life is like a box of chocolates. Oh - and type REC to go back to Merlin"},
    {4, "Merlin", "TALK",
     "Type L or LOOK to see where you are. Pick up things with GET. Type KILL <weapon number> to "
     "kill. Come back to me if you're low on H (hit points). Type QUIT then L to stop."},
    {5, "Wizard Hugh", "TALK", "Type RECITE <colour> to use magic scrolls"},
    {6, "a sign", "READ",
     "Type SC to find out stats about yourself or CON to see a monster's stats"},
    {7, "a sign", "READ", "Get armour to reduce monster damage during a fight"},
    {8, "a strong iron fortress door", "READ", "Find the key and type UNLOCK to open"},
    {9, "a sign", "READ", "Type EX <object number> to examine something"},
    {10, "a strong-looking door", "READ", "Find the right key and type UNLOCK to open"},
    {11, "a big black door", "READ", "Find the right key and type UNLOCK to open"},
    {12, "a door with a spiral keyhole", "READ", "Find the right key and type UNLOCK to open"},
    {13, "the great gates", "READ", "Find the right key and type UNLOCK to open"},
    {14, "a sign", "READ",
     "The order of weapon strength is OBLITERATE > crush > pound > slash > hit > knock > slap > "
     "miss"},
    {15, "a wide door with the symbol of a star", "READ",
     "Find the correct key and type UNLOCK to open"},
};

// Indexed from 0 while levels count from 1, so level 1 is entry 0 (0 points) and level 10 is entry
// 9 (660). The table must have at least kLevelCount entries, because the test reads one for each
// level. All values are whole numbers that a float holds exactly.
constexpr float kExpectedThresholds[] = {
    0,    45,   90,   140,  190,  250,  350,   450,   550,   660,   775,  900,
    1050, 1200, 1375, 1600, 1800, 2000, 2200,  2400,  2600,  2800,  3000, 3250,
    3500, 3750, 4000, 4300, 4600, 4900, 5200,  5500,  5900,  6300,  6700, 7100,
    7500, 7900, 8400, 8900, 9400, 9900, 10500, 11100, 11800, 12850, 19500};

// Loads the whole world afresh for each test that uses it, so no test sees another's changes. It
// keeps the loaded state along with what the reader reported at the end, since the reader itself
// does not outlive SetUp.
class LoadedWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    WorldDataReader reader(world_data_text());
    // The credit has to be read first: it stands at the start of the data, and load_world goes on
    // from wherever the shared reader has stopped. Swapping the two calls would feed credit values
    // into the world tables.
    credit = load_credit(reader);
    load_world(reader, state);
    // Taken only after both loads, so that the count covers the credit as well as the world.
    values_read = reader.values_read();
    at_end = reader.at_end();
  }
  GameState state;
  std::string credit;
  size_t values_read = 0;
  bool at_end = false;
};

TEST_F(LoadedWorld, EveryItemRowMatches) {
  // An ASSERT, so that a table of the wrong length stops the test before the loop uses its numbers
  // as indexes.
  ASSERT_EQ(std::size(kExpectedItems), static_cast<size_t>(kItemCount));
  for (const ExpectedItem& want : kExpectedItems) {
    SCOPED_TRACE(want.number);
    const Item& got = state.items[want.number];
    EXPECT_EQ(got.name, want.name);
    // Exact equality is meant: the data reader yields the nearest float, and the cast gives the
    // same for the expected decimal, so no tolerance is needed.
    EXPECT_EQ(got.strength, static_cast<float>(want.strength));
    EXPECT_EQ(got.kind, want.kind);
  }
}

TEST_F(LoadedWorld, EveryMonsterRowMatchesAsSinglePrecision) {
  ASSERT_EQ(std::size(kExpectedMonsters), static_cast<size_t>(kMonsterCount));
  for (const ExpectedMonster& want : kExpectedMonsters) {
    SCOPED_TRACE(want.number);
    const Monster& got = state.monsters[want.number];
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.hit_points, static_cast<float>(want.hit_points));
    // Without the cast the loaded float would be widened to double and compared with the double
    // 13.1 or 10.2, and those rows would fail although the data is right.
    EXPECT_EQ(got.weapon, static_cast<float>(want.weapon));
    EXPECT_EQ(got.points, static_cast<float>(want.points));
  }
  // The red vampire's weapon equals the constant the mirror rule compares with.
  EXPECT_EQ(state.monsters[48].weapon, 10.2f);
}

TEST_F(LoadedWorld, EveryRoomRowMatches) {
  ASSERT_EQ(std::size(kExpectedRooms), static_cast<size_t>(kRoomCount));
  for (const ExpectedRoom& want : kExpectedRooms) {
    SCOPED_TRACE(want.number);
    const RoomText& text = state.room_texts[want.number];
    EXPECT_EQ(text.description, want.description);
    EXPECT_EQ(text.blocked_command, want.blocked);
    const Room& got = state.rooms[want.number];
    // The loaded exits are numbered from 1 and the expected ones from 0, so d = 0 compares
    // exits[1] with the first expected exit. The message gives the loaded number, 1 to 4.
    for (int d = 0; d < 4; ++d) EXPECT_EQ(got.exits[d + 1], want.exits[d]) << "exit " << d + 1;
    EXPECT_EQ(got.monster, want.monster);
    EXPECT_EQ(got.object, want.object);
    EXPECT_EQ(got.feature, want.feature);
  }
}

TEST_F(LoadedWorld, EveryNoticeRowMatchesAndTheRestAreEmpty) {
  for (const ExpectedNotice& want : kExpectedNotices) {
    SCOPED_TRACE(want.number);
    const Notice& got = state.notices[want.number];
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.verb, want.verb);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.value, 0);
  }
  // The loaded table has room for more notices than the data fills. The rows after the last filled
  // one, up to and including kNoticeRows, must keep an empty verb.
  for (int i = kNoticeCount + 1; i <= kNoticeRows; ++i) EXPECT_TRUE(state.notices[i].verb.empty());
}

TEST_F(LoadedWorld, ThresholdsCreditAndCount) {
  for (int level = 1; level <= kLevelCount; ++level) {
    EXPECT_EQ(state.level_thresholds[level], kExpectedThresholds[level - 1]) << level;
  }
  EXPECT_EQ(credit.size(), 12u);
  // The total adds up from the tables: 12 values on the credit line, 40 items of 3, 51 monsters of
  // 4, 115 rooms of 9, 15 notices of 4 and 47 thresholds, so 12 + 120 + 204 + 1035 + 60 + 47 =
  // 1478. A value added to or dropped from the data changes it.
  EXPECT_EQ(values_read, 1478u);
  // Nothing may be left over: the last value loaded is also the last one before the end marker.
  EXPECT_TRUE(at_end);
}

// Checks the raw text, because the loaded tables cannot show its layout. The reader takes a line
// end and a comma alike as the end of a value, and drops blanks around values and the quotes, so a
// change in any of these could load the same world.
TEST(WorldDataText, HasTheLayoutOfTheBlock) {
  const std::string_view text = world_data_text();
  // Must stop the test here when the text is empty, since back() on an empty view is undefined.
  ASSERT_FALSE(text.empty());
  // The end marker the reader stops at; it must be the very last byte.
  EXPECT_EQ(text.back(), '\x1a');
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 144);
  EXPECT_EQ(text.find('\n'), std::string_view::npos);
  const std::string_view first_line = text.substr(0, text.find('\r'));
  // Eleven commas part twelve values, the twelve of the credit line that the total above counts.
  EXPECT_EQ(std::count(first_line.begin(), first_line.end(), ','), 11);
  size_t spaced = 0;
  // Moves on by one character and not by three, so that two separators sharing a blank both count:
  // " , , " matches at 0 and again at 2. Eleven matches for eleven commas mean that each comma on
  // the line has a blank on both sides.
  for (size_t at = first_line.find(" , "); at != std::string_view::npos;
       at = first_line.find(" , ", at + 1)) {
    ++spaced;
  }
  EXPECT_EQ(spaced, 11u);
  // One notice record byte for byte: the name bare, the verb and the text in quotes, then the
  // value 0 and the line end.
  EXPECT_NE(text.find("a safe,\"READ\",\"Use UNLOCK to open - with a key\",0\r"),
            std::string_view::npos);
}

// Follows the loader through its optional callback, which receives the number of the room being
// loaded. Seven calls a room matches the seven numbers a room has: four exits, monster, object and
// feature.
TEST(LoadingTrace, CallsSevenTimesForEachRoomInOrder) {
  WorldDataReader reader(world_data_text());
  GameState state;
  // The result is not needed, but the call is: it moves the reader past the credit to where the
  // world begins.
  load_credit(reader);
  std::vector<int> calls;
  load_world(reader, state, [&](int room) { calls.push_back(room); });
  // 115 rooms of 7 calls make 805. It is an ASSERT because the lines below index into the list.
  ASSERT_EQ(calls.size(), 805u);
  EXPECT_EQ(calls.front(), 1);
  // Room 1 takes calls 0 to 6, so call 7 is the first for room 2. These two lines catch a room
  // that gets one call too many or too few at the start.
  EXPECT_EQ(calls[6], 1);
  EXPECT_EQ(calls[7], 2);
  EXPECT_EQ(calls.back(), 115);
}

}  // namespace
}  // namespace marrowen
