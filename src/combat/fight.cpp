#include "combat/fight.h"

#include <array>
#include <cmath>

#include "combat/scoring.h"
#include "combat/thefts.h"
#include "console/numbers.h"

namespace marrowen {

namespace {

struct BlowWordRow {
  double up_to;  // the row holds weapon values v with v <= up_to (and above the row before)
  std::string_view word;
};

constexpr std::array<BlowWordRow, 6> kBlowWords{{
    {5, "slap"},
    {8, "knock"},
    {12, "hit"},
    {18, "slash"},
    {25, "pound"},
    {30, "crush"},
}};

std::string_view blow_word(double weapon) {
  for (const BlowWordRow& row : kBlowWords) {
    if (weapon <= row.up_to) return row.word;
  }
  return "OBLITERATE";
}

bool casts_spells(int monster) {
  return monster == monster::kGhost || monster == monster::kObiWan || monster == monster::kDrDoom;
}

// 10 to just under 15.
double fireball_damage(RandomSource& random) { return 10 + 5 * random.value(); }

}  // namespace

void compute_armour(GameState& state) {
  state.armour = state.carried[item::kDiamondRing] + 3 * state.carried[item::kArmour] +
                 state.carried[item::kIceRing] + state.carried[item::kDemonsBracelet] +
                 state.carried[item::kOpaqueHelmet] + state.carried[item::kStarShield];
}

std::string_view player_blow_word_for(double weapon) {
  return weapon <= 0 ? "miss" : blow_word(weapon);
}

std::string_view monster_blow_word_for(double weapon) { return blow_word(weapon); }

std::string_view choose_monster_blow_word(const GameState& state) {
  const int monster = row_or_zero(state.here().monster, kMonsterCount);
  return monster_blow_word_for(state.monster_stats(monster).weapon);
}

FightState set_up_fight(const GameState& state, Console& console, int weapon) {
  FightState fight;
  fight.foe = row_or_zero(state.here().monster, kMonsterCount);
  fight.weapon = row_or_zero(weapon, kItemCount);
  fight.strength = state.items[static_cast<size_t>(fight.weapon)].strength;

  const MonsterStats foe = state.monster_stats(fight.foe);
  fight.foe_hp = foe.hit_points;
  fight.foe_weapon = foe.weapon;
  fight.monster_blow_word = choose_monster_blow_word(state);
  fight.kill_score = static_cast<float>(kill_score_of(state, fight.foe));
  fight.player_blow_word = player_blow_word_for(fight.strength);
  if (fight.strength < 3) {
    console.print_text("This isn't a weapon for fighting with!");
    console.end_line();
    fight.fled = true;
  }
  fight.warn_hp = 30;
  fight.foe_low_mark = static_cast<double>(fight.foe_hp) / 10;
  if (state.hit_points <= 35) fight.warn_hp = stored_sum(state.hit_points, -5);
  // So that the foe's message reads "He crushes you." and "He slashes you."; the biggest blow
  // comes out as "He OBLITERATEes you.".
  const std::string_view word = fight.monster_blow_word;
  if (word == "crush" || word == "slash" || word == "OBLITERATE") fight.monster_blow_word += "e";

  // The weapon value is compared as the single-precision number it is: 10.2 is stored a little
  // below 10.2, so its fraction is below 0.2, while the .3 values lie above.
  const double foe_weapon = fight.foe_weapon;
  const auto fraction = static_cast<float>(foe_weapon - std::floor(foe_weapon));
  fight.throws_fireballs = fraction > 0 && foe_weapon > 6;
  fight.steals = fraction > 0.2f;
  fight.casts_spells = casts_spells(fight.foe);
  fight.has_extra_chances = fight.throws_fireballs || fight.steals || fight.casts_spells;
  fight.staff_in_hand = fight.weapon == item::kFireballStaff;
  // Compared as single-precision numbers: only the red vampire's weapon.
  fight.mirror_on_vampire = fight.weapon == item::kMirror && fight.foe_weapon == 10.2f;
  return fight;
}

namespace {

// A message the rules join with "+": one piece, so a long one wraps at the screen edge. Kept out
// of line, away from the tick's straight path.
[[gnu::cold, gnu::noinline]] void say_joined(Console& console, int colour, std::string_view a,
                                             std::string_view b, std::string_view c = {}) {
  std::string text;
  text.reserve(a.size() + b.size() + c.size());
  text.append(a).append(b).append(c);
  say_in_colour(console, colour, text);
}

// Every step runs even when an earlier one has ended the fight: a foe killed in step 3 can still
// strike in step 8, and a player killed there can still panic in step 12. Each chance is drawn
// only when its condition holds. The blows land about once in a thousand ticks, so the messages
// are joined out of line; the tick is inlined into the loop of run_fight_ticks, without which it
// costs about twice its draws.
[[gnu::always_inline]] inline void tick(GameState& state, Console& console, FightState& fight) {
  RandomSource& random = console.random();
  const double hit_roll = state.hit_roll;

  // 1. The foe weakens.
  if (fight.foe_low_mark > fight.foe_hp && !fight.foe_low_said) {
    say_joined(console, 3, state.monsters[static_cast<size_t>(fight.foe)].name,
               " is low on hit points!");
    fight.foe_low_said = true;
  }
  // 2. The player weakens. The stored name ends in a blank, so two blanks follow it.
  if (fight.warn_hp > state.hit_points) {
    fight.warn_hp = -100;
    say_joined(console, 3, state.player_name, " is low on hit points - OH DEAR");
  }
  // 3. The player's blow.
  if (one_in(random, 1000 - hit_roll)) {
    fight.foe_hp = stored_sum(fight.foe_hp, -fight.strength);
    say_joined(console, 14, "You ", fight.player_blow_word, " him.");
    state.hits_for = stored_sum(state.hits_for, 1);
  }
  // 4. The fireball staff in hand, and 5. carried: one fighting with it gets both chances.
  if (fight.staff_in_hand && one_in(random, 6000 - 4 * hit_roll)) {
    fight.foe_hp = stored_sum(fight.foe_hp, -fireball_damage(random));
    say_in_colour(console, 14, "You blast him with a FIREBALL");
  }
  if (state.carried[item::kFireballStaff] == 1 && one_in(random, 20500 - hit_roll)) {
    fight.foe_hp = stored_sum(fight.foe_hp, -fireball_damage(random));
    say_in_colour(console, 14, "You blast him with a FIREBALL");
  }
  // 6. The mirror dazzles the red vampire.
  if (fight.mirror_on_vampire && one_in(random, 500 - hit_roll)) {
    fight.foe_hp = stored_sum(fight.foe_hp, -50);
    say_in_colour(console, 14, "You dazzle him with the MIRROR");
  }
  // 7.
  compute_armour(state);
  // 8. The foe's blow. Each armour point gives back a ninth of it, one addition at a time.
  if (one_in(random, 1000 - static_cast<double>(fight.foe_odds_shift))) {
    state.hit_points = stored_sum(state.hit_points, -static_cast<double>(fight.foe_weapon));
    say_joined(console, 4, "He ", fight.monster_blow_word, "s you.");
    state.hits_against = stored_sum(state.hits_against, 1);
    const double give_back = static_cast<double>(fight.foe_weapon) / 9;
    for (int k = 1; k <= state.armour; ++k)
      state.hit_points = stored_sum(state.hit_points, give_back);
  }
  if (fight.has_extra_chances) {
    // 9. The foe's fireball: armour does not help, and it is not counted as a blow.
    if (fight.throws_fireballs && one_in(random, 8500)) {
      console.set_colour(4);
      state.hit_points = stored_sum(state.hit_points, -fireball_damage(random));
      console.print_text("He blasts you with a FIREBALL");
      console.end_line();
    }
    // 10. A theft.
    if (fight.steals && one_in(random, 7100)) {
      fight_theft(state, console, fight.weapon);
    }
    // 11. A spell.
    if (fight.casts_spells && one_in(random, 5000)) {
      fight_spell(state, console, fight.weapon);
    }
  }
  // 12. Panic. A failed flight keeps the player in the fight with the foe's blows landing about
  // one tick in six to ten.
  const double hp = state.hit_points;
  const double foe_hp = fight.foe_hp;
  if (hp < 15 && ((4 * fight.strength < foe_hp) || (hp < 5 && 2 * fight.strength < foe_hp))) {
    const double p = draw(random, 12);
    fight.foe_odds_shift = static_cast<float>(draw(random, 5) + 990);
    say_in_colour(console, 7, "You PANIC and attempt to flee!");
    if (p < 8) fight.fled = true;
  }
}

}  // namespace

void end_fight(GameState& state, Console& console, const FightState& fight) {
  if (fight.fled) {
    say_in_colour(console, 7, "You wimp out! Lose 1HP");
    state.hit_points = stored_sum(state.hit_points, -1);
    return;
  }
  if (state.is_dead()) state.game_over = GameOver::kDied;
  const double gain = draw_level_gain(state, console.random());
  // Killed below 1 while the ticks go on only above 0: a foe left between 0 and 1 by a tick
  // that killed the player dies too.
  if (fight.foe_hp < 1) {
    console.set_colour(19);
    console.print_text("Got him!");
    console.set_colour(3);
    console.print_text(" You score ");
    console.print_number(fight.kill_score);
    console.print_text(" points.");
    console.end_line();
    state.here().monster = 0;
    state.points = stored_sum(state.points, fight.kill_score);
    console.set_colour(7);
  }
  level_check(state, console, gain);
}

void run_fight_tick(GameState& state, Console& console, FightState& fight) {
  tick(state, console, fight);
}

long long run_fight_ticks(GameState& state, Console& console, FightState& fight,
                          long long max_ticks) {
  long long ticks = 0;
  while (ticks < max_ticks && fight_goes_on(state, fight)) {
    tick(state, console, fight);
    ++ticks;
  }
  return ticks;
}

void run_fight(GameState& state, Console& console, int weapon) {
  FightState fight = set_up_fight(state, console, weapon);
  run_fight_ticks(state, console, fight, kMostFightTicks);
  if (fight_goes_on(state, fight)) fight.fled = true;
  end_fight(state, console, fight);
}

}  // namespace marrowen
