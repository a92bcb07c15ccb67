// A door for programs: one game played in-process, a command line at a time, with no terminal,
// no threads, no pipes and no sleeping. reset() answers the title screen and the start-up
// questions itself; step() obeys one command line. Each returns an Observation: the text the
// game wrote in answer, exactly as plain mode writes it after the typed line's row, up to and
// including the next prompt (which ends with no line feed), and the player's figures. The end
// screens' RETURN prompts are answered by the session, so the step that ends the game returns
// everything to the program's last row.
//
// A snapshot holds everything the game's future depends on (the world tables that change, the
// player, the random generator, the move count, how the game ended) and nothing of the last step
// itself; its bytes are the same on every platform. A Session keeps no global state: sessions
// may run side by side, one per thread or per process.
//
// The calls of a step allocate nothing once a game has run for a while; errors are exceptions,
// and a step that succeeds throws none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "agent/valid_actions.h"
#include "platform/clock.h"
#include "platform/score_file_system.h"
#include "world/game_state.h"

namespace marrowen {

class RandomSource;

struct Observation {
  std::string text;
  double reward = 0;  // points gained by this step (the cup's bonus included)
  double points = 0;
  double level = 0;
  double hit_points = 0;
  int room = 0;
  long moves = 0;  // command lines since reset
  bool done = false, won = false, died = false;

  // For a search. The numbers of the items carried (1 to 40), in increasing order.
  std::vector<int> inventory;
  // A digest of the game's state without the random generator and the move count: equal for
  // equal states, whatever lines and however many moves led there, and for different states equal
  // only by a chance of about one in 2^64; the same on every platform. For novelty counts and
  // transposition tables; a snapshot, not the key, is what brings a state back.
  // 0 unless Session::Options::state_keys is on; Session::state_key() works it out on request.
  uint64_t state_key = 0;
  // The seed of this game (the one `marrowen --seed N` replays it with), also of a game seeded
  // from the clock. A snapshot does not hold it: after a restore it is the last reset's.
  uint64_t seed = 0;
};

class Session {
 public:
  struct Options {
    // The high-score file kept at each game's end; empty: none is read or written, and the
    // table shown is the one a game with no score file yet would show.
    std::string score_path;
    ScoreFileSystem* score_files = nullptr;  // the front end's calls for score_path; not owned
    // The date of the high-score entries, and the seed of reset_seeded_by_clock(); not owned.
    // Without one the date is 01-01-00 and the time of day midnight.
    Clock* clock = nullptr;
    // Whether every observation carries its state key. Working it out costs about a sixth of a
    // step, so it is off unless asked for: a program that wants a key for every state turns it
    // on, one that wants keys now and then asks state_key().
    bool state_keys = false;
  };

  Session();
  explicit Session(Options options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;

  // A new game seeded with `seed`, the title screen's RETURN, the name and the scrolling answer
  // given. Throws std::invalid_argument for a name whose first field is empty (the game would
  // ask again).
  const Observation& reset(uint64_t seed, std::string_view name = "AGENT",
                           std::string_view scrolling = "Y");
  // The same, seeded from the clock's time of day as the game is without --seed.
  const Observation& reset_seeded_by_clock(std::string_view name = "AGENT",
                                           std::string_view scrolling = "Y");

  // Obeys one typed line (control characters dropped and at most 255 characters kept, as any
  // line reader of the game does). Throws std::logic_error before the first reset and after the
  // game has ended.
  const Observation& step(std::string_view line);

  // The commands that would change the game from here, in the candidates' order; empty once the
  // game has ended. Changes::kAnswer lists those that change what the step answers (its text, a
  // figure or the state), Changes::kState only those that change the state itself (the
  // snapshot). The views point into static text.
  std::vector<std::string_view> valid_actions(Changes changes = Changes::kAnswer) const;
  void valid_actions(std::vector<std::string_view>& out, Changes changes = Changes::kAnswer) const;

  // The game's state as bytes, the same on every platform (also of an ended game).
  std::string snapshot() const;
  void snapshot(std::string& out) const;
  // Goes back to the moment `bytes` was taken; the observation then has an empty text and a
  // reward of 0. Throws std::invalid_argument, with a message that says why, for bytes that are
  // no snapshot or a snapshot of another version; the session is then as it was.
  const Observation& restore(std::string_view bytes);

  // The state key of the game as it stands (as Observation::state_key has it), worked out now if
  // the observation does not carry it. Throws std::logic_error before the first reset.
  uint64_t state_key() const;

  bool started() const;
  bool done() const { return observation().done; }
  const Observation& observation() const;
  const GameState& state() const;
  const RandomSource& random() const;
  // The program's exit status once the game has ended: 1 when the high scores could not be
  // saved, else 0.
  int exit_status() const;

 private:
  struct Game;
  std::unique_ptr<Game> game_;
};

}  // namespace marrowen
