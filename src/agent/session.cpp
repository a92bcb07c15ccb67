#include "agent/session.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "agent/no_score_file.h"
#include "agent/session_screen.h"
#include "agent/snapshot.h"
#include "agent/valid_actions.h"
#include "commands/dispatch.h"
#include "console/console.h"
#include "console/line_source.h"
#include "console/numbers.h"
#include "console/plain_terminal.h"
#include "console/random.h"
#include "endgame/high_scores.h"
#include "game/startup.h"
#include "game/turn_loop.h"

namespace marrowen {

namespace {

// The clock of a session that was given none: always midnight of 01-01-00.
class MidnightClock : public Clock {
 public:
  double seconds_since_midnight() override { return 0; }
  Date today() override { return {}; }
};

// `line` as a line reader of the game keeps it: no control character, at most kMaxLineLength
// characters.
void keep_typed(std::string_view line, std::string& out) {
  // A short line of printable ASCII, what programs send, is kept whole.
  if (line.size() <= kMaxLineLength &&
      std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7f; })) {
    out.assign(line);
    return;
  }
  out.clear();
  size_t chars = 0;
  bool dropping_char = false;
  for (const char c : line) {
    keep_typed_byte(out, chars, kMaxLineLength, dropping_char, static_cast<unsigned char>(c));
  }
}

}  // namespace

struct Session::Game {
  explicit Game(Options given)
      : options(std::move(given)),
        clock(options.clock != nullptr ? *options.clock : midnight),
        high_scores(options.score_path.empty()
                        ? HighScoreFile{"MARROWEN.TXT", &no_file}
                        : HighScoreFile{options.score_path, options.score_files}) {
    console.set_pauses(false);
  }

  // After a step, a reset or a restore: the figures, and how the game ended once it has.
  void set_figures(double points_before) {
    observation.reward = static_cast<double>(state.points) - points_before;
    observation.points = state.points;
    observation.level = state.level;
    observation.hit_points = state.hit_points;
    observation.room = static_cast<int>(to_index(state.current_room));
    observation.moves = record.moves;
    observation.done = record.done;
    observation.won = record.won;
    observation.died = record.died;
    // Most lines carry nothing in or out: the list is made again only when the carried flags
    // have changed since it was made. Equal bytes are equal flags, which is all this asks.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    if (!inventory_known || std::memcmp(&inventory_of, &state.carried, sizeof inventory_of) != 0) {
      inventory_of = state.carried;
      inventory_known = true;
      observation.inventory.clear();
      for (int i = 1; i <= kItemCount; ++i) {
        if (state.carried[static_cast<size_t>(i)] == 1) observation.inventory.push_back(i);
      }
    }
    key_known = options.state_keys;
    observation.state_key = key_known ? state_keys.key(state, record) : 0;
    observation.seed = seed;
  }

  // The rest of a turn once a line has been obeyed (or the game has opened): the description
  // passes and the prompt, or the end sequence.
  void run_to_prompt() {
    if (const std::optional<int> status = run_description_passes(state, console, high_scores)) {
      terminal.finish();
      record.done = true;
      record.won = state.has_cup();
      record.died = state.game_over == GameOver::kDied;
      record.exit_status = static_cast<uint8_t>(*status);
      return;
    }
    show_command_prompt();
  }

  // The prompt with the player's figures, written out: the observation ends with it.
  void show_command_prompt() {
    show_prompt_figures(state, console);
    console.show_prompt(kCommandPrompt);
    terminal.flush();
  }

  void open(std::optional<uint64_t> given_seed, std::string_view name, std::string_view scrolling) {
    keep_typed(name, typed);
    if (first_field_view(typed).empty()) {
      throw std::invalid_argument("the name is empty: the game would ask for it again");
    }
    // A new game's play part; the world is copied over the last game's, in the strings' own
    // memory (a whole new GameState would free them and allocate them again).
    static_cast<PlayState&>(state) = PlayState{};
    state.command.clear();
    record = SessionRecord{};
    std::string scroll_answer;
    keep_typed(scrolling, scroll_answer);
    answers.answer_with({"", typed, scroll_answer});
    // What the game before left on its screen is no part of this one: the clear ends the row
    // it left open (its prompt's), and that line feed goes out with the old game's text, so that
    // every reset shows what the first one does.
    console.clear_screen();
    terminal.finish();
    observation.text.clear();
    GameOptions game_options;
    seed = given_seed ? *given_seed : seed_from_clock(clock);
    game_options.seed = seed;
    open_game(state, console, game_options);
    started = true;
    run_to_prompt();
    set_figures(state.points);
  }

  Options options;
  MidnightClock midnight;
  Clock& clock;
  NoScoreFile no_file;
  HighScoreFile high_scores;
  RandomSource random;
  Observation observation;
  std::unique_ptr<AnswerInput> made_answers = std::make_unique<AnswerInput>();
  AnswerInput& answers = *made_answers;  // owned by the terminal from here on
  PlainTerminal terminal{std::move(made_answers), std::make_unique<TextSink>(&observation.text)};
  Console console{terminal, clock, random};
  GameState state;
  SessionRecord record;
  StateKeys state_keys;
  bool key_known = false;  // observation.state_key is the key of the state as it stands
  // The carried flags that observation.inventory was made from, once it has been.
  std::array<float, kItemCount + 1> inventory_of{};
  bool inventory_known = false;
  bool started = false;
  uint64_t seed = 0;  // of the game the last reset began
  std::string typed;  // the line being obeyed, as the game keeps it
};

Session::Session() : Session(Options()) {}
Session::Session(Options options) : game_(std::make_unique<Game>(std::move(options))) {}
Session::~Session() = default;
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;

const Observation& Session::reset(uint64_t seed, std::string_view name,
                                  std::string_view scrolling) {
  game_->open(seed, name, scrolling);
  return game_->observation;
}

const Observation& Session::reset_seeded_by_clock(std::string_view name,
                                                  std::string_view scrolling) {
  game_->open(std::nullopt, name, scrolling);
  return game_->observation;
}

const Observation& Session::step(std::string_view line) {
  Game& g = *game_;
  if (!g.started) throw std::logic_error("no game yet: reset first");
  if (g.record.done) throw std::logic_error("the game has ended: reset to play again");
  const double points_before = g.state.points;
  keep_typed(line, g.typed);
  const std::string_view field = g.console.take_typed_line(g.typed);
  g.state.command.assign(field.data(), field.size());
  // The prompt's row with the typed line on it is no part of the answer.
  g.terminal.discard_drawn();
  g.observation.text.clear();
  dispatch_command(g.state, g.console);
  ++g.record.moves;
  g.run_to_prompt();
  g.set_figures(points_before);
  return g.observation;
}

std::vector<std::string_view> Session::valid_actions(Changes changes) const {
  std::vector<std::string_view> actions;
  valid_actions(actions, changes);
  return actions;
}

void Session::valid_actions(std::vector<std::string_view>& out, Changes changes) const {
  out.clear();
  if (!game_->started || game_->record.done) return;
  list_valid_actions(game_->state, game_->random, out, changes);
}

std::string Session::snapshot() const {
  std::string bytes;
  snapshot(bytes);
  return bytes;
}

void Session::snapshot(std::string& out) const {
  if (!game_->started) throw std::logic_error("no game yet: reset first");
  write_snapshot(game_->state, game_->random, game_->record, out);
}

const Observation& Session::restore(std::string_view bytes) {
  Game& g = *game_;
  if (!g.started) {
    // The world's texts, which a snapshot does not hold, come from a game of its own; a
    // session given bytes that are no snapshot stays without a game.
    g.open(0, "AGENT", "Y");
    try {
      read_snapshot(bytes, g.state, g.random, g.record);
    } catch (...) {
      g.started = false;
      throw;
    }
  } else {
    read_snapshot(bytes, g.state, g.random, g.record);
  }
  g.state.command.clear();
  // The screen as a prompt leaves it, drawn afresh: what follows depends only on the prompt's row.
  g.console.clear_screen();
  if (!g.record.done) g.show_command_prompt();
  g.observation.text.clear();
  g.set_figures(g.state.points);
  return g.observation;
}

uint64_t Session::state_key() const {
  Game& g = *game_;
  if (!g.started) throw std::logic_error("no game yet: reset first");
  if (!g.key_known) {
    g.observation.state_key = g.state_keys.key(g.state, g.record);
    g.key_known = true;
  }
  return g.observation.state_key;
}

bool Session::started() const { return game_->started; }
const Observation& Session::observation() const { return game_->observation; }
const GameState& Session::state() const { return game_->state; }
const RandomSource& Session::random() const { return game_->random; }
int Session::exit_status() const { return game_->record.exit_status; }

}  // namespace marrowen
