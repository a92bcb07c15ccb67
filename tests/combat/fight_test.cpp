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
      {-1, "miss", "slap"},
      {0, "miss", "slap"},
      {above(0), "slap", "slap"},
      {5, "slap", "slap"},
      {above(5), "knock", "knock"},
      {8, "knock", "knock"},
      {above(8), "hit", "hit"},
      {12, "hit", "hit"},
      {above(12), "slash", "slash"},
      {18, "slash", "slash"},
      {above(18), "pound", "pound"},
      {25, "pound", "pound"},
      {above(25), "crush", "crush"},
      {30, "crush", "crush"},
      {above(30), "OBLITERATE", "OBLITERATE"},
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
      {2, "slap", "He slaps you."},
      {8, "knock", "He knocks you."},
      {8.1f, "hit", "He hits you."},
      {13, "slashe", "He slashes you."},
      {21.3f, "pound", "He pounds you."},
      {26, "crushe", "He crushes you."},
      {31.4f, "OBLITERATEe", "He OBLITERATEes you."},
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
      {18, true, false, false},  // a dragon, 6.1
      {38, false, true, false},  // a butler, 5.3
      {25, true, true, false},   // a fire guardian, 12.3
      {48, true, false, false},  // a red vampire, 10.2
      {monster::kObiWan, true, false, true},
      {monster::kGhost, false, false, true},
      {monster::kElf, false, false, false},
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
      {"nothing lands", 0, 1000, 5, item::kAxe, {}, 0, {kMiss, kMiss}, {}, 1000, 100},
      {"the player's blow, hit roll 500",
       0,
       1000,
       5,
       item::kAxe,
       {},
       500,
       {hit(500), kMiss},
       {"You hit him."},
       991,
       100},
      {"a hit roll of 999 makes it one in 1",
       0,
       1000,
       5,
       item::kAxe,
       {},
       999,
       {0.999, kMiss},
       {},
       1000,
       100},
      {"the staff in hand gets both fireball chances",
       0,
       1000,
       5,
       item::kFireballStaff,
       {},
       0,
       {kMiss, hit(6000), 0.5, hit(20500), 0.0, kMiss},
       {"You blast him with a FIREBALL", "You blast him with a FIREBALL"},
       977.5f,
       100},
      {"the staff only carried",
       0,
       1000,
       5,
       item::kAxe,
       {item::kFireballStaff},
       0,
       {kMiss, hit(20500), 0.98, kMiss},
       {"You blast him with a FIREBALL"},
       985.1f,
       100},
      {"the mirror dazzles the red vampire",
       48,
       0,
       0,
       item::kMirror,
       {},
       0,
       {hit(1000), hit(500), kMiss, kMiss},
       {"You slap him.", "You dazzle him with the MIRROR"},
       280,
       100},
      {"the mirror does nothing to a weapon of 10",
       0,
       335,
       10,
       item::kMirror,
       {},
       0,
       {kMiss, kMiss},
       {},
       335,
       100},
      {"full armour: a blow of 27 costs 3",
       0,
       1000,
       27,
       item::kAxe,
       full_armour,
       0,
       {kMiss, hit(1000)},
       {"He crushes you."},
       1000,
       97},
      {"the dragon's fireball",
       18,
       0,
       0,
       item::kAxe,
       {},
       0,
       {kMiss, kMiss, hit(8500), 0.5},
       {"He blasts you with a FIREBALL"},
       255,
       87.5f},
      {"a killing blow does not stop the foe's",
       0,
       5,
       5,
       item::kAxe,
       {},
       0,
       {hit(1000), hit(1000)},
       {"You hit him.", "He slaps you."},
       -4,
       95},
      {"the butler steals and throws no fireball",
       38,
       0,
       0,
       item::kAxe,
       {item::kRedScroll},
       0,
       {kMiss, kMiss, hit(7100), pick(item::kRedScroll, 40)},
       {"a butler steals your RED SCROLL as you fight!"},
       25,
       100},
      {"the ghost casts a spell",
       monster::kGhost,
       0,
       0,
       35,
       {item::kRedScroll},
       0,
       {kMiss, kMiss, hit(5000), pick(item::kRedScroll, 40)},
       // 81 columns in one joined text: it wraps at the screen edge
       {"the ghost of Barnaby Quell casts a spell - your RED SCROLL is returned to Merlin", "!"},
       195,
       100},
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
  EXPECT_EQ(game.state.game_over, 0);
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
  EXPECT_EQ(game.state.game_over, 1);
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
    float game_over, hit_points, level;
  };
  const Case cases[] = {
      {8,
       {"He slaps you.", "You PANIC and attempt to flee!", "You rise a level!",
        "You rise another level!"},
       1,
       -2 + 10.25f + 14.25f,
       3},
      {0, {"He slaps you.", "You PANIC and attempt to flee!", "You wimp out! Lose 1HP"}, 0, -3, 1},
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
