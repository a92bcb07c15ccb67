#include "agent/valid_actions.h"

#include "commands/line_tests.h"
#include "commands/locks.h"
#include "commands/movement.h"
#include "commands/scrolls.h"
#include "console/numbers.h"
#include "devmode/developer.h"
#include "world/room_map.h"

// A candidate is valid when its line sets off something in the command chain, or in the
// finishing of the command, that the empty line does not. The empty line itself runs every stage
// that looks at no line: the guards of the room, the food that is eaten on any line, the
// developer step, the death check. So a candidate is compared with that, stage by stage:
//
// - A monster that blocks the line's prefix stops it with a message and empties the line, which
//   then goes on as the empty line does: valid, unless the prefix is empty and the empty line is
//   stopped in the same way (then nothing is valid at all).
// - A line that opens with the verb of the room's notice or person shows its text.
// - Each verb family has its own test below. A move is the subtle one: the guards may send the
//   player back with the very messages the empty line gets in the room he stands in, and the
//   developer step of a name not yet confirmed undoes every move of the line.

namespace marrowen {

namespace {

// The candidates' texts, spelt once at compile time so that the list hands out views of them.
struct Text {
  std::array<char, 16> chars{};
  size_t size = 0;
};

constexpr Text spell(std::string_view word, int number = 0) {
  Text text;
  for (const char c : word) text.chars[text.size++] = c;
  if (number > 0) {
    text.chars[text.size++] = ' ';
    if (number >= 10) text.chars[text.size++] = static_cast<char>('0' + number / 10);
    text.chars[text.size++] = static_cast<char>('0' + number % 10);
  }
  return text;
}

// What a candidate's step changes, compared with the empty line's: nothing, the answer alone, or
// the state (and so the answer).
enum Change : unsigned char { kNone, kAnswer, kState };

// The messages of the guards that a line's stay in a room sets off, as bits.
enum Said : unsigned {
  kOffTheMap = 1,
  kNotUnderwater = 2,
  kTooDark = 4,
  kUnderwaterDamage = 8,
};

// Where the guards (and the way out of room 0) leave the player who stands in `room` after the
// moves of the line, and what they say on the way.
struct Landing {
  unsigned said = 0;
  float room = 0;
};

Landing land(const GameState& state, float room) {
  Landing landing{0, room};
  const float back = state.described_room;
  if (!is_on_the_map(landing.room)) {
    landing.said |= kOffTheMap;
    landing.room = back;
  }
  if (is_underwater_without_suit(state, landing.room)) {
    landing.said |= kNotUnderwater;
    landing.room = back;
  }
  if (is_dark_without_light(state, landing.room)) {
    landing.said |= kTooDark;
    landing.room = back;
  }
  if (is_underwater_without_suit(state, landing.room)) landing.said |= kUnderwaterDamage;
  if (landing.room == 0) landing.room = 1;
  return landing;
}

// What a line finds at the prompt, worked out once for all candidates.
struct Moment {
  const GameState& state;
  const RandomSource& random;
  const Room& room;
  int monster;            // the room's monster, 0 for none
  std::string_view verb;  // of the room's notice or person; empty for none
  bool marker_undoes;     // immortal under a name not yet confirmed: this line ends the mode
  Landing stay;           // the empty line's guards
};

// The room the player stands in once the developer step has run.
float settled(const Moment& m, const Landing& landing) {
  return m.marker_undoes ? m.state.described_room : landing.room;
}

// A move to `room` changes the state when it leaves the player somewhere else than the empty line
// does (the hit points then differ only with the room), and the answer when the guards say
// something else than they say to the empty line.
Change move_counts(const Moment& m, float room) {
  if (room == m.state.current_room) return kNone;  // a wall
  const Landing landing = land(m.state, room);
  if (settled(m, landing) != settled(m, m.stay)) return kState;
  return landing.said != m.stay.said ? kAnswer : kNone;
}

template <int Direction>
Change goes(const Moment& m, std::string_view, int) {
  return move_counts(m, m.room.exits[Direction]);
}

// Up, where the room has a way up; in immortal mode U also floods the room the line ends in,
// which changes the room unless it is underwater already.
Change goes_up(const Moment& m, std::string_view, int) {
  const bool way_up = has_way_up(m.state);
  const float above = stored_sum(m.state.current_room, 1);
  const Change move = way_up ? move_counts(m, above) : kNone;
  if (move == kState || !m.state.immortal) return move;
  const float ends_in = way_up ? settled(m, land(m.state, above)) : settled(m, m.stay);
  return m.state.room(ends_in).feature != kFeatureUnderwater ? kState : move;
}

// SC and HELP always print, and only print.
Change prints(const Moment&, std::string_view, int) { return kAnswer; }

// L always forces a description, whose turn-start events draw from the random generator at
// least once (Merlin's chance of a visit), or the end sequence; under a developer name not yet
// confirmed the developer step puts the player into room 0 besides.
Change describes(const Moment&, std::string_view, int) { return kState; }

// Refused (which only says so) or picked up.
Change takes_object(const Moment& m, std::string_view, int) {
  if (m.room.object > 0 && m.state.carries(m.room.object)) return kAnswer;
  return m.room.object != 0 && is_row(m.room.object, kItemCount) ? kState : kNone;
}

// READ and TALK are answered by the notice test that every line goes through.
Change never(const Moment&, std::string_view, int) { return kNone; }

// The door of the spiral keyhole keeps its key and opens again and again, with its message and
// no change once it is open.
Change unlocks(const Moment& m, std::string_view, int) {
  for (int lock = 1; lock <= kLockCount; ++lock) {
    if (lock_opens_here(m.state, lock))
      return opening_changes_state(m.state, lock) ? kState : kAnswer;
  }
  return kNone;
}

Change eats_seaweed(const Moment& m, std::string_view, int) {
  return m.state.carries(item::kSeaweed) ? kState : kNone;
}

Change consider_monster(const Moment& m, std::string_view, int) {
  return m.monster != 0 ? kAnswer : kNone;
}

// REC moves the player to room 1 after the guards, unless the empty line gets him there too or
// the developer step puts him back.
Change returns_to_merlin(const Moment& m, std::string_view, int) {
  return !m.marker_undoes && m.stay.room != 1 ? kState : kNone;
}

// The hit points after the empty line's command pass, which the death check reads: the underwater
// damage, the cake and the fish, the developer step's reset. Food only adds, so the random source
// is consulted only for a player whom the food might bring back from 0 or below.
float hit_points_after_line(const Moment& m) {
  if (m.marker_undoes) return 100;
  float hit_points = m.state.hit_points;
  if (m.stay.said & kUnderwaterDamage) hit_points = stored_sum(hit_points, -4);
  const bool cake = m.state.carries(item::kCake);
  const bool fish = m.state.carries(item::kFish);
  if (hit_points > 0 || !(cake || fish)) return hit_points;
  RandomSource random = m.random;
  if (cake) hit_points = stored_sum(hit_points, 25 + draw(random, 5));
  if (fish) hit_points = stored_sum(hit_points, 45 + draw(random, 9));
  return hit_points;
}

// QUIT counts only while the player is playing when the command finishes, after the death check.
Change quits(const Moment& m, std::string_view, int) {
  if (m.state.game_over == GameOver::kQuit) return kNone;
  return hit_points_after_line(m) > 0 ? kState : kNone;
}

Change drops(const Moment& m, std::string_view, int item) {
  return m.room.object == 0 && m.state.carries(item) ? kState : kNone;
}

// A fight draws from the random generator at every tick; a weapon too weak to fight with costs
// the player a hit point.
Change attacks(const Moment& m, std::string_view, int weapon) {
  return m.monster != 0 && m.state.carries(weapon) ? kState : kNone;
}

Change examines(const Moment&, std::string_view, int item) {
  return item > 0 && item <= kItemCount ? kAnswer : kNone;
}

// Refused before a monster, which only says so; otherwise the scroll of that colour must be
// carried, and is used up.
Change recites(const Moment& m, std::string_view line, int) {
  if (m.monster != 0) return kAnswer;
  return can_recite(m.state, line) ? kState : kNone;
}

using Test = Change (*)(const Moment&, std::string_view, int);

struct Candidate {
  Text text;
  Test changes;  // besides the monster's block and the notice, which every line meets
  int number;    // the item number of DROP, KILL and EX
};

constexpr std::array<Candidate, kCandidateActionCount> make_candidates() {
  std::array<Candidate, kCandidateActionCount> rows{};
  size_t n = 0;
  constexpr std::array<std::pair<std::string_view, Test>, 16> kWords = {{
      {"N", goes<kNorth>},
      {"S", goes<kSouth>},
      {"W", goes<kWest>},
      {"E", goes<kEast>},
      {"U", goes_up},
      {"L", describes},
      {"GET", takes_object},
      {"READ", never},
      {"TALK", never},
      {"UNLOCK", unlocks},
      {"EAT", eats_seaweed},
      {"SC", prints},
      {"CON", consider_monster},
      {"REC", returns_to_merlin},
      {"HELP", prints},
      {"QUIT", quits},
  }};
  for (const auto& [word, test] : kWords) rows[n++] = {spell(word), test, 0};
  constexpr std::array<std::pair<std::string_view, Test>, 3> kNumbered = {{
      {"DROP", drops},
      {"KILL", attacks},
      {"EX", examines},
  }};
  for (const auto& [word, test] : kNumbered) {
    for (int i = 1; i <= kItemCount; ++i) rows[n++] = {spell(word, i), test, i};
  }
  for (const std::string_view line : {"RECITE RED", "RECITE BLUE", "RECITE GREEN", "RECITE WHITE",
                                      "RECITE PINK", "RECITE PURPLE"}) {
    rows[n++] = {spell(line), recites, 0};
  }
  return rows;
}

constexpr std::array<Candidate, kCandidateActionCount> kCandidates = make_candidates();

constexpr std::array<std::string_view, kCandidateActionCount> make_views() {
  std::array<std::string_view, kCandidateActionCount> views{};
  for (size_t i = 0; i < kCandidates.size(); ++i) {
    views[i] = std::string_view(kCandidates[i].text.chars.data(), kCandidates[i].text.size);
  }
  return views;
}

constexpr std::array<std::string_view, kCandidateActionCount> kViews = make_views();

// The verb of the room's notice or person, which a line of four or more characters that opens
// with it addresses.
std::string_view notice_verb(const GameState& state, const Room& room) {
  if (!is_row(room.feature, kNoticeRows)) return {};
  return state.notices[static_cast<size_t>(to_index(room.feature))].verb;
}

bool addresses_notice(const Moment& m, std::string_view line) {
  return line.size() > 3 && !m.verb.empty() && line.substr(0, 4) == m.verb;
}

}  // namespace

const std::array<std::string_view, kCandidateActionCount>& candidate_actions() { return kViews; }

void list_valid_actions(const GameState& state, const RandomSource& random,
                        std::vector<std::string_view>& out, Changes changes) {
  out.clear();
  if (state.current_room != state.described_room) return;  // the game has ended
  const Room& room = state.here();
  const int monster = monster_here(state);
  const std::string_view blocked = state.here_text().blocked_command;
  // A monster that stops every line stops the empty one too: nothing differs.
  if (monster != 0 && blocked.empty()) return;
  const Moment m{state,
                 random,
                 room,
                 monster,
                 notice_verb(state, room),
                 state.immortal && state.player_name != kDeveloperMarkerName,
                 land(state, state.current_room)};
  const Change wanted = changes == Changes::kState ? kState : kAnswer;
  for (size_t i = 0; i < kCandidates.size(); ++i) {
    const Candidate& c = kCandidates[i];
    const std::string_view line = kViews[i];
    // A line that the monster stops says so and goes on as the empty line.
    Change change = kAnswer;
    if (monster == 0 || !line_begins(line, blocked)) {
      change = c.changes(m, line, c.number);
      if (change == kNone && addresses_notice(m, line)) change = kAnswer;
    }
    if (change >= wanted) out.push_back(line);
  }
}

}  // namespace marrowen
