// The fight: its set-up, the steps of a tick on scripted random values, and the ways it ends.
#include "combat/fight.h"

#include <gtest/gtest.h>

#include <cmath>

#include "combat/combat_game.h"

namespace marrowen::testing {
namespace {

TEST(BlowWords, EachRowHoldsTheValuesUpToItsBound) {
  struct Case {
    double weapon;
    const char* player;
    const char* monster;
  };
  const auto above = [](double v) { return static_cast<double>(std::nextafter(float(v), 99.f)); };
  const Case cases[] = {
      {.weapon = -1, .player = "miss", .monster = "slap"},
      {.weapon = 0, .player = "miss", .monster = "slap"},
      {.weapon = above(0), .player = "slap", .monster = "slap"},
      {.weapon = 5, .player = "slap", .monster = "slap"},
      {.weapon = above(5), .player = "knock", .monster = "knock"},
      {.weapon = 8, .player = "knock", .monster = "knock"},
      {.weapon = above(8), .player = "hit", .monster = "hit"},
      {.weapon = 12, .player = "hit", .monster = "hit"},
      {.weapon = above(12), .player = "slash", .monster = "slash"},
      {.weapon = 18, .player = "slash", .monster = "slash"},
      {.weapon = above(18), .player = "pound", .monster = "pound"},
      {.weapon = 25, .player = "pound", .monster = "pound"},
      {.weapon = above(25), .player = "crush", .monster = "crush"},
      {.weapon = 30, .player = "crush", .monster = "crush"},
      {.weapon = above(30), .player = "OBLITERATE", .monster = "OBLITERATE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(player_blow_word_for(c.weapon), c.player) << c.weapon;
    EXPECT_EQ(monster_blow_word_for(c.weapon), c.monster) << c.weapon;
  }
}

// The fraction counts in the word and in the damage: 8.1 hits where 8 knocks. crush, slash and
// OBLITERATE get an "e" for the foe's message; CON afterwards sets the plain word again.
TEST(FightSetUp, TheFoesWordGetsItsEAndTheBlowReadsRight) {
  struct Case {
    float weapon;
    const char* word;
    const char* message;
  };
  const Case cases[] = {
      {.weapon = 2, .word = "slap", .message = "He slaps you."},
      {.weapon = 8, .word = "knock", .message = "He knocks you."},
      {.weapon = 8.1f, .word = "hit", .message = "He hits you."},
      {.weapon = 13, .word = "slashe", .message = "He slashes you."},
      {.weapon = 21.3f, .word = "pound", .message = "He pounds you."},
      {.weapon = 26, .word = "crushe", .message = "He crushes you."},
      {.weapon = 31.4f, .word = "OBLITERATEe", .message = "He OBLITERATEes you."},
  };
  for (const Case& c : cases) {
    CombatGame game;
    game.against_elf_with(1000, c.weapon, item::kAxe);
    FightState fight = set_up_fight(game.state, game.console, game.weapon);
    EXPECT_EQ(fight.monster_blow_word, c.word);
    EXPECT_EQ(fight.foe_weapon, c.weapon);
    game.script({kMiss, hit(1000), kMiss, kMiss});
    run_fight_tick(game.state, game.console, fight);
    const Lines lines = game.printed();
    ASSERT_FALSE(lines.empty()) << c.weapon;
    EXPECT_EQ(lines[0], c.message);
    EXPECT_EQ(game.state.hit_points, static_cast<float>(100.0 - c.weapon)) << c.weapon;

    EXPECT_EQ(choose_monster_blow_word(game.state), monster_blow_word_for(c.weapon));
  }
}

// The fraction of the weapon marks fireballs (above 0, weapon above 6) and thefts (above 0.2 as
// a single-precision number: 10.2 is stored just below it); three monsters cast spells.
TEST(FightSetUp, TheFoesWeaponAndNumberSelectItsExtraChances) {
  struct Case {
    int monster;
    bool fireballs, steals, spells;
  };
  const Case cases[] = {
      {.monster = 18, .fireballs = true, .steals = false, .spells = false},  // a dragon, 6.1
      {.monster = 38, .fireballs = false, .steals = true, .spells = false},  // a butler, 5.3
      {.monster = 25, .fireballs = true, .steals = true, .spells = false},  // a fire guardian, 12.3
      {.monster = 48, .fireballs = true, .steals = false, .spells = false},  // a red vampire, 10.2
      {.monster = monster::kObiWan, .fireballs = true, .steals = false, .spells = true},
      {.monster = monster::kGhost, .fireballs = false, .steals = false, .spells = true},
      {.monster = monster::kElf, .fireballs = false, .steals = false, .spells = false},
  };
  for (const Case& c : cases) {
    CombatGame game;
    game.against(c.monster, item::kAxe);
    const FightState fight = set_up_fight(game.state, game.console, game.weapon);
    EXPECT_EQ(fight.throws_fireballs, c.fireballs) << c.monster;
    EXPECT_EQ(fight.steals, c.steals) << c.monster;
    EXPECT_EQ(fight.casts_spells, c.spells) << c.monster;
  }
}

TEST(FightSetUp, TheWarningThresholdFollowsTheStartingHitPoints) {
  const std::pair<float, float> cases[] = {{100, 30}, {36, 30}, {35, 30}, {30, 25}, {4, -1}};
  for (const auto& [hit_points, warn] : cases) {
    CombatGame game;
    game.against(monster::kElf, item::kAxe);
    game.state.hit_points = hit_points;
    const FightState fight = set_up_fight(game.state, game.console, game.weapon);
    EXPECT_EQ(fight.warn_hp, warn) << hit_points;
    EXPECT_EQ(fight.foe_hp, 15);
    EXPECT_EQ(fight.kill_score, 5);
    EXPECT_EQ(fight.player_blow_word, "hit");
  }
}

// One tick on scripted values: which chances are rolled, in which order, and what they do.
TEST(FightTick, EachStepRollsItsChanceAndActs) {
  struct Case {
    const char* what;
    int monster;  // 0: the elf with the numbers below
    float foe_hp, foe_weapon;
    int weapon;
    std::vector<int> also_carried;
    float hit_roll;
    std::vector<double> script;
    Lines printed;
    float foe_hp_after, hp_after;
  };
  const std::vector<int> full_armour = {item::kArmour,       item::kDiamondRing,
                                        item::kIceRing,      item::kDemonsBracelet,
                                        item::kOpaqueHelmet, item::kStarShield};
  const Case cases[] = {
      {.what = "nothing lands",
       .monster = 0,
       .foe_hp = 1000,
       .foe_weapon = 5,
       .weapon = item::kAxe,
       .also_carried = {},
       .hit_roll = 0,
       .script = {kMiss, kMiss},
       .printed = {},
       .foe_hp_after = 1000,
       .hp_after = 100},
      {.what = "the player's blow, hit roll 500",
       .monster = 0,
       .foe_hp = 1000,
       .foe_weapon = 5,
       .weapon = item::kAxe,
       .also_carried = {},
       .hit_roll = 500,
       .script = {hit(500), kMiss},
       .printed = {"You hit him."},
       .foe_hp_after = 991,
       .hp_after = 100},
      {.what = "a hit roll of 999 makes it one in 1",
       .monster = 0,
       .foe_hp = 1000,
       .foe_weapon = 5,
       .weapon = item::kAxe,
       .also_carried = {},
       .hit_roll = 999,
       .script = {0.999, kMiss},
       .printed = {},
       .foe_hp_after = 1000,
       .hp_after = 100},
      {.what = "the staff in hand gets both fireball chances",
       .monster = 0,
       .foe_hp = 1000,
       .foe_weapon = 5,
       .weapon = item::kFireballStaff,
       .also_carried = {},
       .hit_roll = 0,
       .script = {kMiss, hit(6000), 0.5, hit(20500), 0.0, kMiss},
       .printed = {"You blast him with a FIREBALL", "You blast him with a FIREBALL"},
       .foe_hp_after = 977.5f,
       .hp_after = 100},
      {.what = "the staff only carried",
       .monster = 0,
       .foe_hp = 1000,
       .foe_weapon = 5,
       .weapon = item::kAxe,
       .also_carried = {item::kFireballStaff},
       .hit_roll = 0,
       .script = {kMiss, hit(20500), 0.98, kMiss},
       .printed = {"You blast him with a FIREBALL"},
       .foe_hp_after = 985.1f,
       .hp_after = 100},
      {.what = "the mirror dazzles the red vampire",
       .monster = 48,
       .foe_hp = 0,
       .foe_weapon = 0,
       .weapon = item::kMirror,
       .also_carried = {},
       .hit_roll = 0,
       .script = {hit(1000), hit(500), kMiss, kMiss},
       .printed = {"You slap him.", "You dazzle him with the MIRROR"},
       .foe_hp_after = 280,
       .hp_after = 100},
      {.what = "the mirror does nothing to a weapon of 10",
       .monster = 0,
       .foe_hp = 335,
       .foe_weapon = 10,
       .weapon = item::kMirror,
       .also_carried = {},
       .hit_roll = 0,
       .script = {kMiss, kMiss},
       .printed = {},
       .foe_hp_after = 335,
       .hp_after = 100},
      {.what = "full armour: a blow of 27 costs 3",
       .monster = 0,
       .foe_hp = 1000,
       .foe_weapon = 27,
       .weapon = item::kAxe,
       .also_carried = full_armour,
       .hit_roll = 0,
       .script = {kMiss, hit(1000)},
       .printed = {"He crushes you."},
       .foe_hp_after = 1000,
       .hp_after = 97},
      {.what = "the dragon's fireball",
       .monster = 18,
       .foe_hp = 0,
       .foe_weapon = 0,
       .weapon = item::kAxe,
       .also_carried = {},
       .hit_roll = 0,
       .script = {kMiss, kMiss, hit(8500), 0.5},
       .printed = {"He blasts you with a FIREBALL"},
       .foe_hp_after = 255,
       .hp_after = 87.5f},
      {.what = "a killing blow does not stop the foe's",
       .monster = 0,
       .foe_hp = 5,
       .foe_weapon = 5,
       .weapon = item::kAxe,
       .also_carried = {},
       .hit_roll = 0,
       .script = {hit(1000), hit(1000)},
       .printed = {"You hit him.", "He slaps you."},
       .foe_hp_after = -4,
       .hp_after = 95},
      {.what = "the butler steals and throws no fireball",
       .monster = 38,
       .foe_hp = 0,
       .foe_weapon = 0,
       .weapon = item::kAxe,
       .also_carried = {item::kRedScroll},
       .hit_roll = 0,
       .script = {kMiss, kMiss, hit(7100), pick(item::kRedScroll, 40)},
       .printed = {"a butler steals your RED SCROLL as you fight!"},
       .foe_hp_after = 25,
       .hp_after = 100},
      {.what = "the ghost casts a spell",
       .monster = monster::kGhost,
       .foe_hp = 0,
       .foe_weapon = 0,
       .weapon = 35,
       .also_carried = {item::kRedScroll},
       .hit_roll = 0,
       .script = {kMiss, kMiss, hit(5000), pick(item::kRedScroll, 40)},
       // 81 columns in one joined text: it wraps at the screen edge
       .printed =
           {"the ghost of Barnaby Quell casts a spell - your RED SCROLL is returned to Merlin",
            "!"},
       .foe_hp_after = 195,
       .hp_after = 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CombatGame game;
    if (c.monster == 0) {
      game.against_elf_with(c.foe_hp, c.foe_weapon, c.weapon);
    } else {
      game.against(c.monster, c.weapon);
    }
    for (const int item : c.also_carried) game.state.carried[static_cast<size_t>(item)] = 1;
    game.state.hit_roll = c.hit_roll;
    game.console.set_pauses(false);
    FightState fight = set_up_fight(game.state, game.console, game.weapon);
    game.script(c.script);
    run_fight_tick(game.state, game.console, fight);
    game.expect_script_used();
    EXPECT_EQ(game.printed(), c.printed);
    EXPECT_FLOAT_EQ(fight.foe_hp, c.foe_hp_after);
    EXPECT_FLOAT_EQ(game.state.hit_points, c.hp_after);
  }
}

// The fireballs count in neither tally; the player's side is yellow, the foe's red.
TEST(FightTick, BlowsAreCountedAndColoured) {
  CombatGame game;
  game.against(18, item::kFireballStaff);  // the dragon, weapon 6.1
  FightState fight = set_up_fight(game.state, game.console, game.weapon);
  game.script({hit(1000), hit(6000), 0.0, kMiss, hit(1000), hit(8500), 0.0});
  run_fight_tick(game.state, game.console, fight);
  game.expect_script_used();
  const std::vector<ScreenRow> rows = game.terminal.rows();
  ASSERT_EQ(texts(rows), (Lines{"You pound him.", "You blast him with a FIREBALL", "He knocks you.",
                                "He blasts you with a FIREBALL"}));
  EXPECT_EQ(rows[0].colours.front(), 14);
  EXPECT_EQ(rows[1].colours.front(), 14);
  EXPECT_EQ(rows[2].colours.front(), 4);
  EXPECT_EQ(rows[3].colours.front(), 4);
  EXPECT_EQ(game.state.hits_for, 1);
  EXPECT_EQ(game.state.hits_against, 1);
  EXPECT_EQ(fight.foe_hp, 221);
  EXPECT_FLOAT_EQ(game.state.hit_points, 83.9f);
}

// Item 0 (KILL alone) and the LANTERN: no tick, no draw, no level check though levels are owed.
TEST(FightEnd, AWeaponBelowStrengthThreeIsRefusedAsAFlight) {
  for (const int weapon : {item::kNothing, item::kLantern}) {
    CombatGame game;
    game.against(monster::kElf, weapon);
    game.state.points = 100;
    game.console.set_colour(13);
    game.script({});
    run_fight(game.state, game.console, game.weapon);
    game.expect_script_used();  // not even the spare: no draw at all
    const std::vector<ScreenRow> rows = game.terminal.rows();
    ASSERT_EQ(texts(rows),
              (Lines{"This isn't a weapon for fighting with!", "You wimp out! Lose 1HP"}));
    EXPECT_EQ(rows[0].colours.front(), 13);  // the colour in force
    EXPECT_EQ(rows[1].colours.front(), 7);
    EXPECT_EQ(game.state.hit_points, 99);
    EXPECT_EQ(game.state.level, 1);
    EXPECT_EQ(game.room(room::kHallway).monster, monster::kElf);
  }
}

TEST(FightEnd, KillingTheElfScoresOnTheLineOfGotHim) {
  CombatGame game;
  game.against(monster::kElf, item::kAxe);
  const std::vector<ScreenRow> rows =
      game.fight({hit(1000), hit(1000), hit(1000), kMiss, /* gain */ kMiss});
  ASSERT_EQ(texts(rows), (Lines{"You hit him.", "He slaps you.", "You hit him.",
                                "Got him! You score  5  points."}));
  EXPECT_EQ(rows[3].colour_of("Got him!"), 19);
  EXPECT_EQ(rows[3].colour_of(" You score"), 3);
  EXPECT_EQ(rows[3].colour_of("points."), 3);
  EXPECT_EQ(game.console.colour(), 7);
  EXPECT_EQ(game.room(room::kHallway).monster, 0);
  EXPECT_EQ(game.state.foe, monster::kElf);  // names the killer, should it come to that
  EXPECT_EQ(game.state.points, 5);
  EXPECT_EQ(game.state.level, 1);  // 45 is not below 5
  EXPECT_EQ(game.state.hit_points, 98);
  EXPECT_EQ(game.state.hits_for, 2);
  EXPECT_EQ(game.state.hits_against, 1);
  EXPECT_EQ(game.state.game_over, GameOver::kPlaying);
}

// The ticks stop at 0 hit points, the kill counts below 1: the elf left at 0.5 by the tick that
// killed the player dies too, before it could say it was low. The level check still runs and its
// gain lifts the player above 0; the fight leaves the death flag for the end of the command.
TEST(FightEnd, AFoeLeftBelowOneDiesWithThePlayer) {
  CombatGame game;
  game.against_elf_with(9.5f, 5, item::kAxe);
  game.state.hit_points = 3;
  game.state.points = 40;
  const Lines lines = texts(game.fight({hit(1000), hit(1000), kMiss}));
  EXPECT_EQ(lines, (Lines{"You hit him.", "He slaps you.", "Got him! You score  15  points.",
                          "You rise a level!"}));
  EXPECT_EQ(game.state.game_over, GameOver::kDied);
  EXPECT_EQ(game.state.points, 55);
  EXPECT_EQ(game.state.level, 2);
  EXPECT_EQ(game.state.hit_points, 8.25f);
}

// At 10 hit points against a foe of 100 the player panics in every tick. The first flight fails
// (p = 9) and the foe's odds become one in 1000 - 994; the second succeeds (p = 1).
TEST(FightEnd, APanicThatFailsLeavesTheFoeStrikingOftenAndOneThatWorksIsAFlight) {
  CombatGame game;
  game.against_elf_with(100, 5, item::kAxe);
  game.state.hit_points = 10;
  game.state.points = 100;
  const std::vector<ScreenRow> rows = game.fight({kMiss, kMiss, pick(9, 12), pick(4, 5),  //
                                                  kMiss, hit(6), pick(1, 12), pick(0, 5)});
  ASSERT_EQ(texts(rows), (Lines{"You PANIC and attempt to flee!", "He slaps you.",
                                "You PANIC and attempt to flee!", "You wimp out! Lose 1HP"}));
  EXPECT_EQ(rows[0].colours.front(), 7);
  EXPECT_EQ(rows[3].colours.front(), 7);
  EXPECT_EQ(game.state.hit_points, 4);
  EXPECT_EQ(game.state.level, 1);  // no level check after a flight
  EXPECT_EQ(game.room(room::kHallway).monster, monster::kElf);
  EXPECT_EQ(game.state.monsters[1].hit_points, 100);  // met at full strength next time
}

// Killed in a tick, the player still panics in it. A failed flight ends the fight with the death
// flag and the level check (two levels were owed); a flight that works is only a flight.
TEST(FightEnd, APlayerKilledInATickCanStillPanic) {
  struct Case {
    int p;
    Lines printed;
    GameOver game_over;
    float hit_points, level;
  };
  const Case cases[] = {
      {.p = 8,
       .printed = {"He slaps you.", "You PANIC and attempt to flee!", "You rise a level!",
                   "You rise another level!"},
       .game_over = GameOver::kDied,
       .hit_points = -2 + 10.25f + 14.25f,
       .level = 3},
      {.p = 0,
       .printed = {"He slaps you.", "You PANIC and attempt to flee!", "You wimp out! Lose 1HP"},
       .game_over = GameOver::kPlaying,
       .hit_points = -3,
       .level = 1},
  };
  for (const Case& c : cases) {
    CombatGame game;
    game.against_elf_with(100, 5, item::kAxe);
    game.state.hit_points = 3;
    game.state.points = 100;
    std::vector<double> script = {kMiss, hit(1000), pick(c.p, 12), pick(2, 5)};
    if (c.p >= 8) script.push_back(kMiss);  // the gain
    EXPECT_EQ(texts(game.fight(script)), c.printed) << c.p;
    EXPECT_EQ(game.state.game_over, c.game_over);
    EXPECT_EQ(game.state.hit_points, c.hit_points);
    EXPECT_EQ(game.state.level, c.level);
    EXPECT_EQ(game.room(room::kHallway).monster, monster::kElf);
  }
}

// A foe of 200 says it is low once, in the tick after it drops below 20; a player who started
// with 30 is warned once, in the tick after dropping below 25.
TEST(FightEnd, TheLowHitPointMessagesComeOnceEach) {
  CombatGame game;
  game.against_elf_with(200, 6, item::kAxe);
  game.state.monsters[1].points = -20;
  game.state.items[item::kAxe].strength = 95;
  game.state.hit_points = 30;
  const std::vector<ScreenRow> rows = game.fight({hit(1000), hit(1000),  // 105, 24
                                                  hit(1000), kMiss,      // 10
                                                  kMiss, hit(1000),      // 18
                                                  hit(1000), kMiss,      // dead
                                                  kMiss});
  ASSERT_EQ(texts(rows),
            (Lines{"You OBLITERATE him.", "He knocks you.", "Ann  is low on hit points - OH DEAR",
                   "You OBLITERATE him.", "an elf is low on hit points!", "He knocks you.",
                   "You OBLITERATE him.", "Got him! You score  42  points."}));
  EXPECT_EQ(rows[2].colours.front(), 3);
  EXPECT_EQ(rows[4].colours.front(), 3);
}

}  // namespace
}  // namespace marrowen::testing
