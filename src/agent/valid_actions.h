// The valid actions of a game waiting at its prompt: of a fixed list of candidate command lines,
// those whose step would give another answer (observation or state) than the empty line's step
// from the same moment, or, for a planner, only those whose step would leave another state. They
// are worked out from the rules of the command chain (what each line would set off, stage by
// stage), not by playing each line; the test plays them to check.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "console/random.h"
#include "world/game_state.h"

namespace marrowen {

// N, S, W, E, U, L, GET, READ, TALK, UNLOCK, EAT, SC, CON, REC, HELP, QUIT, then DROP 1 to
// DROP 40, KILL 1 to KILL 40, EX 1 to EX 40, then RECITE and each scroll's colour.
inline constexpr size_t kCandidateActionCount = 16 + 3 * 40 + 6;
const std::array<std::string_view, kCandidateActionCount>& candidate_actions();

// What a candidate must change, compared with the empty line's step from the same moment, to be
// listed.
enum class Changes : unsigned char {
  // The observation (its text or a figure) or the state after the step: every line that does
  // something the player sees.
  kAnswer,
  // The state after the step, as its snapshot holds it (the random generator included): lines
  // that only print, such as EX, SC, HELP, CON, READ and TALK, or that a monster stops, are left
  // out.
  kState,
};

// Replaces `out` with the valid candidates, in the candidates' order. `state` is the game at its
// prompt; once the game has ended (no prompt waits: the room was left undescribed for the end
// sequence) the list is empty. `random` is the game's random source as the next line would find
// it: only whether a dead player's food revives him depends on it, and it is read from a copy.
// The views point into static text; nothing is allocated once `out` has room for the list.
void list_valid_actions(const GameState& state, const RandomSource& random,
                        std::vector<std::string_view>& out, Changes changes = Changes::kAnswer);

// The same as a mask: mask[i] tells whether candidate_actions()[i] is valid (all false once the
// game has ended), the form in which agents that learn take their choice among the candidates.
void mark_valid_actions(const GameState& state, const RandomSource& random,
                        std::span<bool, kCandidateActionCount> mask,
                        Changes changes = Changes::kAnswer);

}  // namespace marrowen
