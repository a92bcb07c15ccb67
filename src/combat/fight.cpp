#include "combat/fight.h"

namespace marrowen {

void compute_armour(GameState& state) {
  state.armour = state.carried[item::kDiamondRing] + 3 * state.carried[item::kArmour] +
                 state.carried[item::kIceRing] + state.carried[item::kDemonsBracelet] +
                 state.carried[item::kOpaqueHelmet] + state.carried[item::kStarShield];
}

void choose_monster_blow_word(GameState&) {}

void run_fight(GameState&, Console&) {}

}  // namespace marrowen
