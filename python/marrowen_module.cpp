// The compiled core of the Python package: `marrowen._core`, which python/marrowen/__init__.py
// wraps into marrowen.Env and marrowen.VectorEnv.
//
//   Game         one agent session with the env's settings (name, scrolling, max_steps), the
//                seed of its episode, and the text that render() shows
//   VectorGames  many sessions stepped in one call with the GIL released, on a pool of threads,
//                each reset where its episode ended (the next step after the end)
//   SeedStream   the generator that draws the episodes' seeds: numpy's PCG64 seeded through
//                its SeedSequence, so that a seed gives the same episodes with numpy or without
//
// The hot calls build their results with the C API directly: a step costs a few allocations of
// Python objects and nothing else, and the command lines of valid_actions() are made once.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "agent/session.h"
#include "agent/session_screen.h"
#include "agent/valid_actions.h"
#include "console/console.h"
#include "console/plain_terminal.h"
#include "console/standard_clock.h"
#include "game/describe.h"
#include "game/status.h"
#include "game/turn_loop.h"

namespace py = pybind11;

namespace marrowen {
namespace {

// ---- the generator of the episodes' seeds ----------------------------------------------------

// numpy's SeedSequence (its pool of four words) and PCG64 (XSL-RR output on a 128-bit LCG), word
// for word, so that SeedStream(s) draws what numpy.random.Generator(PCG64(s)).integers(0, 2**63)
// draws: the top 63 bits of each output. (Seeds below 2**63 fit the int64 arrays in which vector
// envs gather their infos.)
class SeedStream {
 public:
  explicit SeedStream(const std::vector<uint32_t>& entropy) {
    std::array<uint32_t, 4> pool{};
    uint32_t hash_const = kInitA;
    auto hashmix = [&hash_const](uint32_t value) {
      value ^= hash_const;
      hash_const *= kMultA;
      value *= hash_const;
      value ^= value >> 16;
      return value;
    };
    auto mix = [](uint32_t x, uint32_t y) {
      uint32_t result = kMixMultL * x - kMixMultR * y;
      result ^= result >> 16;
      return result;
    };
    for (size_t i = 0; i < pool.size(); ++i) pool[i] = hashmix(i < entropy.size() ? entropy[i] : 0);
    for (size_t src = 0; src < pool.size(); ++src) {
      for (size_t dst = 0; dst < pool.size(); ++dst) {
        if (src != dst) pool[dst] = mix(pool[dst], hashmix(pool[src]));
      }
    }
    for (size_t src = pool.size(); src < entropy.size(); ++src) {
      for (auto& word : pool) word = mix(word, hashmix(entropy[src]));
    }
    // generate_state(4, uint64): eight words from the pool, paired low word first.
    std::array<uint64_t, 4> words{};
    uint32_t hash_b = kInitB;
    for (size_t i = 0; i < 8; ++i) {
      uint32_t value = pool[i % pool.size()];
      value ^= hash_b;
      hash_b *= kMultB;
      value *= hash_b;
      value ^= value >> 16;
      words[i / 2] |= static_cast<uint64_t>(value) << (i % 2 == 0 ? 0 : 32);
    }
    const Word initial_state = (static_cast<Word>(words[0]) << 64) | words[1];
    const Word sequence = (static_cast<Word>(words[2]) << 64) | words[3];
    state_ = 0;
    inc_ = (sequence << 1) | 1;
    advance();
    state_ += initial_state;
    advance();
  }

  // The entropy words numpy takes from a non-negative whole number, low word first.
  static SeedStream from_int(const py::int_& seed) {
    if (PyObject_RichCompareBool(seed.ptr(), py::int_(0).ptr(), Py_LT) == 1) {
      throw py::value_error("a seed must be a whole number of 0 or more");
    }
    std::vector<uint32_t> words;
    py::int_ rest = seed;
    const py::int_ mask(0xffffffffu);
    const py::int_ shift(32);
    do {
      words.push_back(py::cast<uint32_t>(rest & mask));
      rest = py::reinterpret_steal<py::int_>(PyNumber_Rshift(rest.ptr(), shift.ptr()));
    } while (PyObject_IsTrue(rest.ptr()) == 1);
    return SeedStream(words);
  }

  uint64_t next() {
    advance();
    const uint64_t value = static_cast<uint64_t>(state_ >> 64) ^ static_cast<uint64_t>(state_);
    const unsigned rot = static_cast<unsigned>(state_ >> 122);
    return ((value >> rot) | (value << ((64 - rot) & 63))) >> 1;
  }

  // What pickling keeps: the state and the increment, high word first.
  std::array<uint64_t, 4> words() const {
    return {static_cast<uint64_t>(state_ >> 64), static_cast<uint64_t>(state_),
            static_cast<uint64_t>(inc_ >> 64), static_cast<uint64_t>(inc_)};
  }
  static SeedStream from_words(const std::array<uint64_t, 4>& w) {
    SeedStream stream(std::vector<uint32_t>{});
    stream.state_ = (static_cast<Word>(w[0]) << 64) | w[1];
    stream.inc_ = (static_cast<Word>(w[2]) << 64) | w[3];
    return stream;
  }

 private:
  __extension__ typedef unsigned __int128 Word;  // g++ and clang have it
  static constexpr uint32_t kInitA = 0x43b0d7e5, kMultA = 0x931e8875;
  static constexpr uint32_t kInitB = 0x8b51f9dd, kMultB = 0x58f38ded;
  static constexpr uint32_t kMixMultL = 0xca01f9dd, kMixMultR = 0x4973f715;
  static constexpr Word kMultiplier =
      (static_cast<Word>(0x2360ed051fc65da4ULL) << 64) | 0x4385df649fccf645ULL;

  void advance() { state_ = state_ * kMultiplier + inc_; }

  Word state_ = 0;
  Word inc_ = 0;
};

// ---- Python objects made quickly ------------------------------------------------------------

// The keys of the info dict, made once.
struct InfoKeys {
  PyObject* points = PyUnicode_InternFromString("points");
  PyObject* level = PyUnicode_InternFromString("level");
  PyObject* hit_points = PyUnicode_InternFromString("hit_points");
  PyObject* room = PyUnicode_InternFromString("room");
  PyObject* moves = PyUnicode_InternFromString("moves");
  PyObject* won = PyUnicode_InternFromString("won");
  PyObject* died = PyUnicode_InternFromString("died");
  PyObject* seed = PyUnicode_InternFromString("seed");
  PyObject* inventory = PyUnicode_InternFromString("inventory");
  PyObject* state_key = PyUnicode_InternFromString("state_key");
};

const InfoKeys& info_keys() {
  static const InfoKeys* keys = new InfoKeys;  // kept for the life of the interpreter
  return *keys;
}

void check(PyObject* made) {
  if (made == nullptr) throw py::error_already_set();
}

void set_item(PyObject* dict, PyObject* key, PyObject* value) {
  if (value == nullptr || PyDict_SetItem(dict, key, value) != 0) {
    Py_XDECREF(value);
    throw py::error_already_set();
  }
  Py_DECREF(value);
}

// The game writes UTF-8; a byte that is none (a name typed so) reads as U+FFFD.
PyObject* new_text(std::string_view text) {
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  check(s);
  return s;
}

// The strs of recent texts: a game says the same things again and again ("You can't go that
// way", the same prompt), and a str is never changed, so one object serves every time. One slot
// for each hash, the newest text in it.
class TextCache {
 public:
  // At least `slots` slots (a power of two).
  explicit TextCache(size_t slots) : slots_(std::bit_ceil(std::max<size_t>(slots, 1))) {}
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;
  ~TextCache() {
    for (Slot& slot : slots_) Py_XDECREF(slot.object);
  }

  static uint64_t hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

  // The str of `text` (of hash `hash`) if the cache holds it, borrowed, else null. Needs no GIL:
  // the pool's threads look their games' texts up while nothing changes the cache, and the str
  // they find stays until the cache next changes.
  PyObject* find(std::string_view text, uint64_t hash) const {
    const Slot& slot = slots_[hash & (slots_.size() - 1)];
    return slot.object != nullptr && slot.hash == hash && slot.text == text ? slot.object : nullptr;
  }

  // `object`, the str of `text`, kept in place of what its slot held.
  void keep(std::string_view text, PyObject* object) {
    Py_INCREF(object);
    put(text, hash(text), object);
  }

  // A new reference to the str of `text`, made and kept if the cache does not hold it.
  PyObject* get(std::string_view text) {
    const uint64_t h = hash(text);
    PyObject* object = find(text, h);
    if (object == nullptr) {
      object = new_text(text);
      put(text, h, object);
    }
    Py_INCREF(object);
    return object;
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    PyObject* object = nullptr;
    std::string text;
  };
  // `object` (a reference the slot takes over), the str of `text` of hash `h`, in the slot of
  // that hash, in place of what it held.
  void put(std::string_view text, uint64_t h, PyObject* object) {
    Slot& slot = slots_[h & (slots_.size() - 1)];
    Py_XDECREF(slot.object);
    slot.object = object;
    slot.hash = h;
    slot.text = text;
  }
  std::vector<Slot> slots_;
};

// The command lines of valid_actions(), one str each for the life of the interpreter.
class ActionTexts {
 public:
  static const ActionTexts& get() {
    static const ActionTexts* texts = new ActionTexts;
    return *texts;
  }
  // `actions` in the candidates' order, as a list of the shared strs.
  PyObject* list(const std::vector<std::string_view>& actions) const {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(actions.size()));
    check(list);
    const auto& candidates = candidate_actions();
    size_t j = 0;
    for (size_t i = 0; i < actions.size(); ++i) {
      while (j < candidates.size() && candidates[j].data() != actions[i].data()) ++j;
      PyObject* s = nullptr;
      if (j < candidates.size()) {
        s = texts_[j];
        Py_INCREF(s);
      } else {  // not one of the candidates' own texts: made afresh
        s = PyUnicode_FromStringAndSize(actions[i].data(),
                                        static_cast<Py_ssize_t>(actions[i].size()));
        if (s == nullptr) {
          Py_DECREF(list);
          throw py::error_already_set();
        }
      }
      PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), s);
    }
    return list;
  }

  // Every candidate, in order, as a tuple of the shared strs.
  PyObject* tuple() const {
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(texts_.size()));
    check(tuple);
    for (size_t i = 0; i < texts_.size(); ++i) {
      Py_INCREF(texts_[i]);
      PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), texts_[i]);
    }
    return tuple;
  }

 private:
  ActionTexts() {
    const auto& candidates = candidate_actions();
    for (size_t i = 0; i < candidates.size(); ++i) {
      texts_[i] = PyUnicode_FromStringAndSize(candidates[i].data(),
                                              static_cast<Py_ssize_t>(candidates[i].size()));
      check(texts_[i]);
      PyUnicode_InternInPlace(&texts_[i]);
    }
  }
  std::array<PyObject*, kCandidateActionCount> texts_{};
};

// A command line handed in from Python, as UTF-8 (a str) or as its bytes.
std::string_view line_of(PyObject* action) {
  if (PyUnicode_Check(action)) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(action, &size);
    if (data == nullptr) throw py::error_already_set();
    return {data, static_cast<size_t>(size)};
  }
  if (PyBytes_Check(action)) {
    return {PyBytes_AS_STRING(action), static_cast<size_t>(PyBytes_GET_SIZE(action))};
  }
  throw py::type_error(std::string("an action is a command line (str), not ") +
                       Py_TYPE(action)->tp_name);
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// A code point as UTF-8, as a str's text would be given; a surrogate or a number beyond Unicode
// (which a str cannot hold) as U+FFFD.
void append_utf8(std::string& text, char32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
    return;
  }
  if ((code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) code = 0xFFFD;
  if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
  } else {
    if (code < 0x10000) {
      text += static_cast<char>(0xE0 | (code >> 12));
    } else {
      text += static_cast<char>(0xF0 | (code >> 18));
      text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    }
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  text += static_cast<char>(0x80 | (code & 0x3F));
}

// Whether `action` is a str of ASCII, whose characters are its UTF-8 bytes: those of such a
// line are read with no call (and without the GIL, while the line is held).
bool is_ascii_str(PyObject* action) {
  return PyUnicode_CheckExact(action) && PyUnicode_IS_COMPACT_ASCII(action);
}
std::string_view ascii_line(PyObject* action) {
  return {static_cast<const char*>(PyUnicode_DATA(action)),
          static_cast<size_t>(PyUnicode_GET_LENGTH(action))};
}

Changes changes_of(const std::string& changes) {
  if (changes == "answer") return Changes::kAnswer;
  if (changes == "state") return Changes::kState;
  throw py::value_error("changes must be \"answer\" or \"state\", not \"" + changes + "\"");
}

// The state key's 64 bits as a signed number, so that it fits the int64 arrays in which vector
// envs gather their infos; equal keys stay equal.
int64_t signed_key(uint64_t key) {
  int64_t value = 0;
  std::memcpy(&value, &key, sizeof value);
  return value;
}

// The int of a 64-bit number, the last one made again while the number is unchanged (a big int
// is an allocation every time).
class LastInt {
 public:
  using Make = PyObject* (*)(uint64_t);
  explicit LastInt(Make make) : make_(make) {}
  // A new reference.
  PyObject* get(uint64_t number) {
    if (!object_ || number != number_) {
      PyObject* made = make_(number);
      check(made);
      object_ = py::reinterpret_steal<py::object>(made);
      number_ = number;
    }
    return object_.inc_ref().ptr();
  }

 private:
  Make make_;
  uint64_t number_ = 0;
  py::object object_;
};

// Whether the game may run a fight for `line` (in a room with a monster): its first field (after
// blanks, or inside a double quote) begins with KI, as KI and KILL do. A fight runs thousands of
// ticks in one step, and other threads run meanwhile; every other step takes about a microsecond,
// less than handing the GIL over and back would cost when other threads want it too (four threads
// stepping then made a sixth of one thread's steps).
bool may_fight(std::string_view line) {
  size_t i = line.find_first_not_of(" \t\n");
  if (i != std::string_view::npos && line[i] == '"') ++i;
  return i != std::string_view::npos && line.substr(i, 2) == "KI";
}

// ---- one game -------------------------------------------------------------------------------

Session::Options session_options() {
  static StandardClock clock;  // no state of its own: the date of the high-score entries
  Session::Options options;
  options.clock = &clock;
  options.state_keys = true;  // every step's info carries the state key
  return options;
}

// The game's settings and what it needs besides the session: the seed of its episode, and
// whether the text shown is the last observation or a view drawn after a restore.
class Game {
 public:
  Game(std::string name, std::string scrolling, std::optional<long> max_steps)
      : session_(session_options()),
        name_(std::move(name)),
        scrolling_(std::move(scrolling)),
        max_steps_(max_steps) {
    if (max_steps_ && *max_steps_ < 0) throw py::value_error("max_steps must not be negative");
  }

  // The C++ halves of reset and step, which need no GIL.
  const Observation& reset(uint64_t seed) {
    const Observation& o = session_.reset(seed, name_, scrolling_);
    seed_ = seed;
    restored_ = false;
    shown_.reset();
    return o;
  }
  const Observation& step(std::string_view line) {
    const Observation& o = session_.step(line);
    restored_ = false;
    shown_.reset();
    return o;
  }
  bool truncated(const Observation& o) const {
    return !o.done && max_steps_ && o.moves >= *max_steps_;
  }

  PyObject* info(const Observation& o) const {
    const InfoKeys& k = info_keys();
    PyObject* info = _PyDict_NewPresized(10);  // no growing on the way
    check(info);
    try {
      set_item(info, k.points, PyFloat_FromDouble(o.points));
      set_item(info, k.level, PyFloat_FromDouble(o.level));
      set_item(info, k.hit_points, PyFloat_FromDouble(o.hit_points));
      set_item(info, k.room, PyLong_FromLong(o.room));
      set_item(info, k.moves, PyLong_FromLong(o.moves));
      set_item(info, k.won, PyBool_FromLong(o.won));
      set_item(info, k.died, PyBool_FromLong(o.died));
      set_item(info, k.seed, seed_int_.get(seed_));
      set_item(info, k.inventory, inventory_tuple(o));
      set_item(info, k.state_key, key_int_.get(o.state_key));
    } catch (...) {
      Py_DECREF(info);
      throw;
    }
    return info;
  }

  // The carried item numbers, in order, as a tuple of ints.
  static PyObject* inventory(const Observation& o) {
    PyObject* items = PyTuple_New(static_cast<Py_ssize_t>(o.inventory.size()));
    if (items == nullptr) return nullptr;
    for (size_t i = 0; i < o.inventory.size(); ++i) {
      PyTuple_SET_ITEM(items, static_cast<Py_ssize_t>(i), PyLong_FromLong(o.inventory[i]));
    }
    return items;
  }

  // Whether the tuple made last is still the inventory's; needs no GIL.
  bool same_inventory(const Observation& o) const {
    return inventory_object_ && inventory_items_ == o.inventory;
  }
  // A new reference to the tuple of the inventory, the last one again while it is unchanged
  // (`same`: as same_inventory() found it).
  PyObject* inventory_tuple(const Observation& o) const {
    return inventory_tuple(o, same_inventory(o));
  }
  PyObject* inventory_tuple(const Observation& o, bool same) const {
    if (!same) {
      PyObject* made = inventory(o);
      check(made);
      inventory_object_ = py::reinterpret_steal<py::object>(made);
      inventory_items_ = o.inventory;
    }
    return inventory_object_.inc_ref().ptr();
  }

  py::tuple py_reset(uint64_t seed) {
    const Observation* o = nullptr;
    {
      py::gil_scoped_release unlocked;
      o = &reset(seed);
    }
    return pair(*o);
  }

  py::tuple py_step(py::handle action) {
    const std::string_view line = line_of(action.ptr());
    const Observation* o = nullptr;
    if (may_fight(line) && session_.started() && !session_.done() &&
        session_.state().here().monster != 0) {
      py::gil_scoped_release unlocked;
      o = &step(line);
    } else {
      o = &step(line);
    }
    PyObject* result = PyTuple_New(5);
    check(result);
    py::tuple owned = py::reinterpret_steal<py::tuple>(result);
    PyTuple_SET_ITEM(result, 0, texts_.get(o->text));
    PyTuple_SET_ITEM(result, 1, PyFloat_FromDouble(o->reward));
    PyTuple_SET_ITEM(result, 2, PyBool_FromLong(o->done));
    PyTuple_SET_ITEM(result, 3, PyBool_FromLong(truncated(*o)));
    PyTuple_SET_ITEM(result, 4, info(*o));
    return owned;
  }

  py::list valid_actions(const std::string& changes) {
    session_.valid_actions(actions_, changes_of(changes));
    return py::reinterpret_steal<py::list>(ActionTexts::get().list(actions_));
  }

  // The valid actions as a mask over the candidates, all false where valid_actions() is empty
  // (before the first reset, once the game has ended); needs no GIL.
  void mark_valid_actions(std::span<bool, kCandidateActionCount> mask, Changes changes) const {
    if (!session_.started() || session_.done()) {
      std::fill(mask.begin(), mask.end(), false);
    } else {
      marrowen::mark_valid_actions(session_.state(), session_.random(), mask, changes);
    }
  }
  // The same as a numpy array of bool (`as_array`), or as a list of bool where numpy is missing.
  py::object action_mask(const std::string& changes, bool as_array) const;

  py::bytes snapshot() {
    // The buffer keeps its capacity between calls; py::bytes copies it, so a later snapshot leaves
    // earlier ones unchanged.
    session_.snapshot(bytes_);
    return py::bytes(bytes_);
  }

  py::tuple restore(std::string_view bytes) {
    const Observation& o = session_.restore(bytes);
    restored_ = true;
    shown_.reset();
    return pair(o);
  }

  // What the player sees now: the last observation, or, after a restore (whose observation is
  // empty), the room as a look would show it, its status and the prompt, drawn on a copy of the
  // game without the events of a look (they draw random numbers) and without spending a move.
  py::str render() const {
    if (!session_.started()) return py::str("");
    if (shown_) return py::reinterpret_steal<py::str>(new_text(*shown_));
    if (!restored_ || session_.done()) {
      return py::reinterpret_steal<py::str>(new_text(session_.observation().text));
    }
    GameState state = session_.state();
    RandomSource random = session_.random();
    std::string text;
    PlainTerminal terminal(std::make_unique<AnswerInput>(), std::make_unique<TextSink>(&text));
    Console console(terminal, *session_options().clock, random);
    console.set_pauses(false);
    describe_room(state, console);
    show_status(state, console);
    show_prompt_figures(state, console);
    console.show_prompt(kCommandPrompt);
    terminal.flush();
    return py::reinterpret_steal<py::str>(new_text(text));
  }

  // The name of the game in play: the one given, or the one a restored snapshot holds (without
  // the blank the game adds to it).
  std::string name() const {
    if (!session_.started()) return name_;
    std::string name = session_.state().player_name;
    if (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  }
  const std::string& scrolling() const { return scrolling_; }
  std::optional<long> max_steps() const { return max_steps_; }
  std::optional<uint64_t> seed() const {
    return session_.started() ? std::optional<uint64_t>(seed_) : std::nullopt;
  }
  bool started() const { return session_.started(); }

  // What pickling keeps: the settings, and the game as a snapshot with its seed and the text it
  // shows (None before the first reset).
  py::tuple get_state() {
    py::object game = py::none();
    if (session_.started()) game = snapshot();
    return py::make_tuple(2, name_, scrolling_, max_steps_, game, seed_,
                          session_.started() ? py::object(render()) : py::object(py::none()));
  }
  static std::unique_ptr<Game> from_state(const py::tuple& state) {
    if (state.size() != 7 || state[0].cast<int>() != 2) {
      throw py::value_error("not the pickled state of a marrowen game");
    }
    auto game = std::make_unique<Game>(state[1].cast<std::string>(), state[2].cast<std::string>(),
                                       state[3].cast<std::optional<long>>());
    if (!state[4].is_none()) {
      game->session_.restore(state[4].cast<std::string>());
      game->seed_ = state[5].cast<uint64_t>();
      game->restored_ = true;
      game->shown_ = py::bytes(py::str(state[6]).attr("encode")("utf-8")).cast<std::string>();
    }
    return game;
  }

 private:
  py::tuple pair(const Observation& o) const {
    PyObject* result = PyTuple_New(2);
    check(result);
    py::tuple owned = py::reinterpret_steal<py::tuple>(result);
    PyTuple_SET_ITEM(result, 0, new_text(o.text));
    PyTuple_SET_ITEM(result, 1, info(o));
    return owned;
  }

  friend class VectorGames;
  Session session_;
  std::string name_;
  std::string scrolling_;
  std::optional<long> max_steps_;
  uint64_t seed_ = 0;
  bool restored_ = false;
  std::optional<std::string> shown_;  // the text shown when the game was pickled
  TextCache texts_{64};
  mutable std::vector<int> inventory_items_;
  mutable py::object inventory_object_;
  // The seed stays for a whole game and the key for every line that changes nothing: their ints
  // are made again only when they change.
  mutable LastInt seed_int_{[](uint64_t seed) { return PyLong_FromUnsignedLongLong(seed); }};
  mutable LastInt key_int_{[](uint64_t key) { return PyLong_FromLongLong(signed_key(key)); }};
  std::vector<std::string_view> actions_;
  std::string bytes_;
};

// ---- many games -----------------------------------------------------------------------------

// Threads that run one job split into chunks, the calling thread taking a chunk too. Between
// jobs the workers spin a little, then sleep.
class Pool {
 public:
  explicit Pool(int threads) : owner_(getpid()) {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this, i] { work(i); });
  }
  ~Pool() {
    if (getpid() != owner_) {
      // A child forked from the process that made the pool has none of its threads: nothing to
      // stop or join (joining would wait for ever), so their handles and what they waited on
      // are left as they are.
      new std::vector<std::thread>(std::move(workers_));
      static_cast<void>(sync_.release());
      return;
    }
    {
      std::lock_guard<std::mutex> lock(sync_->mutex);
      stopping_.store(true);
      generation_.fetch_add(1);
    }
    sync_->wake.notify_all();
    for (auto& worker : workers_) worker.join();
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }
  // Whether run() runs every chunk in the calling thread: no workers, or a forked child's pool.
  bool alone() const { return workers_.empty() || getpid() != owner_; }
  // Whether a worker is still in its chunk of the job run() runs (asked from the calling thread).
  bool workers_busy() const { return left_.load(std::memory_order_acquire) != 0; }

  // Runs job(chunk) for chunk 0 .. threads()-1 and returns when all have run. An exception of a
  // chunk is thrown here once all have ended.
  // Chunk 0 runs in the calling thread; in a child forked from the pool's process, which has
  // no workers, only it runs (the jobs of VectorGames take over the chunks left).
  void run(const std::function<void(int)>& job) {
    if (alone()) {
      job(0);
      return;
    }
    job_ = &job;
    error_ = nullptr;
    left_.store(static_cast<int>(workers_.size()));
    {
      std::lock_guard<std::mutex> lock(sync_->mutex);
      generation_.fetch_add(1);
    }
    sync_->wake.notify_all();
    run_chunk(0);
    for (int spins = 1; left_.load() != 0; ++spins) {
      relax();
      if (spins % 64 == 0) std::this_thread::yield();
    }
    job_ = nullptr;
    if (error_) std::rethrow_exception(error_);
  }

 private:
  void run_chunk(int chunk) {
    try {
      (*job_)(chunk);
    } catch (...) {
      std::lock_guard<std::mutex> lock(sync_->mutex);
      if (!error_) error_ = std::current_exception();
    }
  }
  void work(int chunk) {
    uint64_t seen = 0;
    for (;;) {
      // The next step of a loop comes within microseconds: wait for it awake for a while.
      const auto give_up = std::chrono::steady_clock::now() + kSpinTime;
      for (int spins = 1; generation_.load() == seen; ++spins) {
        relax();
        if (spins % 64 == 0) {
          if (std::chrono::steady_clock::now() > give_up) break;
          std::this_thread::yield();  // a machine with more threads than cores runs others
        }
      }
      if (generation_.load() == seen) {
        std::unique_lock<std::mutex> lock(sync_->mutex);
        sync_->wake.wait(lock, [&] { return generation_.load() != seen; });
      }
      seen = generation_.load();
      if (stopping_) return;
      run_chunk(chunk);
      left_.fetch_sub(1);
    }
  }

  static constexpr std::chrono::microseconds kSpinTime{500};

 public:
  static void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

 private:
  pid_t owner_;
  std::vector<std::thread> workers_;
  // Held by pointer: a forked child must not destroy them (destroying a condition variable
  // that the parent's threads were waiting on waits for them for ever).
  struct Sync {
    std::mutex mutex;
    std::condition_variable wake;
  };
  std::unique_ptr<Sync> sync_ = std::make_unique<Sync>();
  std::atomic<uint64_t> generation_{0};
  std::atomic<int> left_{0};
  const std::function<void(int)>* job_ = nullptr;
  std::exception_ptr error_;
  std::atomic<bool> stopping_{false};
};

// A view of the numbers in a fresh numpy array of `n` elements.
template <typename T>
py::object new_array(size_t n, T** data) {
  auto& api = py::detail::npy_api::get();
  Py_intptr_t shape[1] = {static_cast<Py_intptr_t>(n)};
  PyObject* array = api.PyArray_NewFromDescr_(api.PyArray_Type_, py::dtype::of<T>().release().ptr(),
                                              1, shape, nullptr, nullptr, 0, nullptr);
  check(array);
  *data = reinterpret_cast<T*>(py::detail::array_proxy(array)->data);
  return py::reinterpret_steal<py::object>(array);
}

// A fresh numpy array of `n` objects, for the caller to fill with new references.
py::object new_objects(size_t n, PyObject*** data) {
  auto& api = py::detail::npy_api::get();
  Py_intptr_t shape[1] = {static_cast<Py_intptr_t>(n)};
  PyObject* array = api.PyArray_NewFromDescr_(
      api.PyArray_Type_, api.PyArray_DescrFromType_(py::detail::npy_api::NPY_OBJECT_), 1, shape,
      nullptr, nullptr, 0, nullptr);
  check(array);
  *data = reinterpret_cast<PyObject**>(py::detail::array_proxy(array)->data);
  for (size_t i = 0; i < n; ++i) Py_XDECREF((*data)[i]);  // numpy's own filling, if any
  return py::reinterpret_steal<py::object>(array);
}

// A fresh numpy array of bools of `rows` action masks (a bare mask for `rows` 0).
py::object new_masks(size_t rows, bool** data) {
  auto& api = py::detail::npy_api::get();
  const Py_intptr_t width = static_cast<Py_intptr_t>(kCandidateActionCount);
  Py_intptr_t shape[2] = {static_cast<Py_intptr_t>(rows), width};
  PyObject* array = api.PyArray_NewFromDescr_(
      api.PyArray_Type_, py::dtype::of<bool>().release().ptr(), rows == 0 ? 1 : 2,
      rows == 0 ? &shape[1] : shape, nullptr, nullptr, 0, nullptr);
  check(array);
  *data = reinterpret_cast<bool*>(py::detail::array_proxy(array)->data);
  return py::reinterpret_steal<py::object>(array);
}

py::object Game::action_mask(const std::string& changes, bool as_array) const {
  const Changes kind = changes_of(changes);
  if (as_array) {
    bool* data = nullptr;
    py::object array = new_masks(0, &data);
    mark_valid_actions(std::span<bool, kCandidateActionCount>(data, kCandidateActionCount), kind);
    return array;
  }
  std::array<bool, kCandidateActionCount> mask{};
  mark_valid_actions(mask, kind);
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(mask.size()));
  check(list);
  for (size_t i = 0; i < mask.size(); ++i) {
    PyObject* flag = mask[i] ? Py_True : Py_False;
    Py_INCREF(flag);
    PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), flag);
  }
  return py::reinterpret_steal<py::object>(list);
}

// The GIL let go, and taken again by this thread for a while where it asks (at the latest when
// this ends).
class Unlocked {
 public:
  Unlocked() : state_(PyEval_SaveThread()) {}
  ~Unlocked() { lock(); }
  Unlocked(const Unlocked&) = delete;
  Unlocked& operator=(const Unlocked&) = delete;
  void lock() {
    if (state_ != nullptr) PyEval_RestoreThread(std::exchange(state_, nullptr));
  }
  void unlock() {
    if (state_ == nullptr) state_ = PyEval_SaveThread();
  }

 private:
  PyThreadState* state_;
};

class VectorGames {
  static constexpr size_t kKeys = 10;  // points .. state_key, then inventory

 public:
  VectorGames(size_t count, const std::string& name, const std::string& scrolling,
              std::optional<long> max_steps, int threads)
      : texts_(std::max<size_t>(8192, 32 * count)),
        pool_(std::max(1, std::min<int>(threads, static_cast<int>(std::max<size_t>(count, 1))))) {
    if (count == 0) throw py::value_error("num_envs must be at least 1");
    if (threads < 1) throw py::value_error("threads must be at least 1");
    if (max_steps && *max_steps < 0) throw py::value_error("max_steps must not be negative");
    for (size_t i = 0; i < count; ++i) streams_.emplace_back(std::vector<uint32_t>{0});
    ended_.assign(count, 0);
    observations_.assign(count, nullptr);
    lines_.resize(count);
    made_ = std::make_unique<Made[]>(count);
    shares_ = std::vector<Share>(static_cast<size_t>(pool_.threads()));
    // Each game is made by the thread that steps it, so that what it allocates comes from that
    // thread's own arena of the allocator and its steps' allocations take no lock shared with
    // the others.
    games_.resize(count);
    {
      py::gil_scoped_release unlocked;
      run([&](size_t i) { games_[i] = std::make_unique<Game>(name, scrolling, max_steps); });
    }
    mask_ = py::array_t<bool>(static_cast<py::ssize_t>(count));
    std::fill_n(mask_.mutable_data(), count, true);
    mask_.attr("setflags")(py::arg("write") = false);
    const char* names[kKeys] = {"points", "level", "hit_points", "room",      "moves",
                                "won",    "died",  "seed",       "state_key", "inventory"};
    for (size_t k = 0; k < kKeys; ++k) {
      keys_[k] = py::str(names[k]);
      keys_[k + kKeys] = py::str(std::string("_") + names[k]);
    }
  }

  size_t size() const { return games_.size(); }

  // Each game's generator seeded anew (`seeds[i]` not None) or kept, then a new episode each.
  py::tuple reset(const std::vector<std::optional<py::int_>>& seeds) {
    if (seeds.size() != games_.size()) throw py::value_error("one seed for each env");
    for (size_t i = 0; i < seeds.size(); ++i) {
      if (seeds[i]) {
        streams_[i] = SeedStream::from_int(*seeds[i]);
      } else if (!seeded_) {
        std::random_device device;
        streams_[i] = SeedStream({device(), device(), device(), device()});
      }
    }
    seeded_ = true;
    Batch batch = new_batch(false);
    {
      py::gil_scoped_release unlocked;
      run([this, &batch](size_t i) {
        observations_[i] = &games_[i]->reset(streams_[i].next());
        ended_[i] = 0;
        gather(batch, i);
      });
    }
    return py::make_tuple(texts(), infos(batch));
  }

  // One step of every game: a game whose episode ended at the step before is reset instead (its
  // action is not used), with a reward of 0 and neither end flag.
  py::tuple step(py::handle actions) {
    if (!seeded_) throw py::value_error("reset the env before its first step");
    if (!PySequence_Check(actions.ptr()) ||
        static_cast<size_t>(PySequence_Size(actions.ptr())) != games_.size()) {
      throw py::value_error("step takes one command line for each of the " +
                            std::to_string(games_.size()) + " envs");
    }
    // The lines are read here, or where they are strs of ASCII, as lines mostly are, by the
    // threads that step their games (with the GIL released, from a tuple held for the call).
    py::object held;
    PyObject* const* items = read_lines(actions, held);
    Batch batch = new_batch(true);
    const size_t n = games_.size();
    PyObject* texts = PyTuple_New(static_cast<Py_ssize_t>(n));
    check(texts);
    py::object owned_texts = py::reinterpret_steal<py::object>(texts);
    PyObject** inventory = nullptr;
    py::object inventory_array = new_objects(n, &inventory);
    const uint64_t call = ++calls_;
    missed_.clear();
    {
      Unlocked gil;
      const auto job = [this, &batch, items, call](size_t i) {
        Game& game = *games_[i];
        bool truncated = false;
        if (ended_[i] != 0) {
          observations_[i] = &game.reset(streams_[i].next());
          ended_[i] = 0;
        } else {
          const Observation& o = game.step(
              items != nullptr && is_ascii_str(items[i]) ? ascii_line(items[i]) : lines_[i]);
          observations_[i] = &o;
          truncated = game.truncated(o);
          ended_[i] = (o.done || truncated) ? 1 : 0;
        }
        const Observation& o = *observations_[i];
        batch.rewards[i] = o.reward;  // 0 for a game just reset
        batch.terminated[i] = o.done;
        batch.truncated[i] = truncated;
        gather(batch, i);
        made_[i].call.store(call, std::memory_order_release);
      };
      run(job, [&] { collect(call, texts, inventory, gil); });
    }
    // The texts made anew into the cache, now that no thread reads it.
    for (const size_t i : missed_) {
      texts_.keep(observations_[i]->text, PyTuple_GET_ITEM(texts, static_cast<Py_ssize_t>(i)));
    }
    return py::make_tuple(owned_texts, batch.reward_array, batch.terminated_array,
                          batch.truncated_array, info_dict(batch, std::move(inventory_array)));
  }

  py::list valid_actions(const std::string& kind) {
    const Changes changes = changes_of(kind);
    PyObject* lists = PyList_New(static_cast<Py_ssize_t>(games_.size()));
    check(lists);
    py::list owned = py::reinterpret_steal<py::list>(lists);
    const ActionTexts& texts = ActionTexts::get();
    for (size_t i = 0; i < games_.size(); ++i) {
      Game& game = *games_[i];
      if (ended_[i] != 0) {
        game.actions_.clear();  // the next step resets: any line will do
      } else {
        game.session_.valid_actions(game.actions_, changes);
      }
      PyList_SET_ITEM(lists, static_cast<Py_ssize_t>(i), texts.list(game.actions_));
    }
    return owned;
  }

  // The command lines of one step: from a list or a tuple of strs (or bytes), or from a
  // one-dimensional numpy array of them (of objects, of unicode or of bytes). Fixed-width texts
  // are converted into lines_; objects are held in a tuple of their own for the call (`held`:
  // another thread could change a list or an array while the games run), whose items are
  // returned: line i is then read from its str by the thread that steps game i where it is a str
  // of ASCII, as lines mostly are, and is in lines_ where it is not. Any line that is none is
  // refused here, before a game steps.
  PyObject* const* read_lines(py::handle actions, py::object& held) {
    const size_t n = games_.size();
    if (py::isinstance<py::array>(actions)) {
      const auto array = py::reinterpret_borrow<py::array>(actions);
      if (array.ndim() != 1) {
        throw py::value_error("step takes a one-dimensional array of command lines, not one of " +
                              std::to_string(array.ndim()) + " dimensions");
      }
      const char kind = array.dtype().kind();
      const auto* base = static_cast<const char*>(array.data());
      const py::ssize_t stride = array.strides(0);
      const auto item = [&](size_t i) { return base + static_cast<py::ssize_t>(i) * stride; };
      if (kind == 'O') {
        held = py::reinterpret_steal<py::object>(PyTuple_New(static_cast<Py_ssize_t>(n)));
        check(held.ptr());
        for (size_t i = 0; i < n; ++i) {
          PyObject* line = *reinterpret_cast<PyObject* const*>(item(i));
          if (line == nullptr) line = Py_None;  // an array made with no items
          Py_INCREF(line);
          PyTuple_SET_ITEM(held.ptr(), static_cast<Py_ssize_t>(i), line);
        }
        return held_lines(held);
      }
      if (kind == 'U' || kind == 'S') {
        // Fixed-width texts, padded with NULs, which numpy's strs leave out too: UCS-4 code points
        // (in the machine's order) or bytes.
        const size_t width = static_cast<size_t>(array.itemsize());
        const char order = array.dtype().byteorder();
        const bool swapped = order == (kLittleEndian ? '>' : '<');
        converted_.resize(n);
        for (size_t i = 0; i < n; ++i) {
          std::string& line = converted_[i];
          line.clear();
          if (kind == 'S') {
            line.assign(item(i), width);
          } else {
            for (size_t c = 0; c < width / 4; ++c) {
              char32_t code = 0;
              std::memcpy(&code, item(i) + 4 * c, sizeof code);
              if (swapped) code = __builtin_bswap32(code);
              append_utf8(line, code);
            }
          }
          line.erase(line.find_last_not_of('\0') + 1);
          lines_[i] = line;
        }
        return nullptr;
      }
      throw py::type_error(std::string("step takes command lines (str), not an array of dtype ") +
                           py::str(array.dtype()).cast<std::string>());
    }
    held = py::reinterpret_steal<py::object>(PyTuple_CheckExact(actions.ptr())
                                                 ? actions.inc_ref().ptr()
                                                 : PySequence_Tuple(actions.ptr()));
    check(held.ptr());
    if (static_cast<size_t>(PyTuple_GET_SIZE(held.ptr())) != n) {
      throw py::value_error("step takes one command line for each of the " + std::to_string(n) +
                            " envs");
    }
    return held_lines(held);
  }
  PyObject* const* held_lines(const py::object& held) {
    PyObject* const* items = &PyTuple_GET_ITEM(held.ptr(), 0);
    for (size_t i = 0; i < games_.size(); ++i) {
      if (!is_ascii_str(items[i])) lines_[i] = line_of(items[i]);
    }
    return items;
  }

  // Every game's action mask in one array, a row each, filled without the GIL on the pool's
  // threads; a game that resets at the next step has no valid action (its line is not used).
  py::object action_masks(const std::string& kind) {
    const Changes changes = changes_of(kind);
    bool* data = nullptr;
    py::object masks = new_masks(games_.size(), &data);
    {
      py::gil_scoped_release unlocked;
      run([this, data, changes](size_t i) {
        const std::span<bool, kCandidateActionCount> row(data + i * kCandidateActionCount,
                                                         kCandidateActionCount);
        if (ended_[i] != 0) {
          std::fill(row.begin(), row.end(), false);
        } else {
          games_[i]->mark_valid_actions(row, changes);
        }
      });
    }
    return masks;
  }

  py::tuple render() const {
    py::tuple texts(games_.size());
    for (size_t i = 0; i < games_.size(); ++i) texts[i] = games_[i]->render();
    return texts;
  }

  int threads() const { return pool_.threads(); }

 private:
  // job(i) for every game, the games split evenly between the threads. Each thread keeps its
  // games from call to call, so that their state stays in its core's caches (handing all the
  // games out a few at a time to whichever thread was free made the steps slower). It takes them
  // a block at a time: taking one is an atomic operation, which waits for the thread's pending
  // writes (the results of the games before) to reach the other cores, and a game's results go
  // to several places that the other threads or the caller had last. A thread done with its
  // own share takes games one at a time from the back of another's while that one has more than
  // a block left (a fight of thousands of ticks, a thread the system holds back): a game that
  // moves to another core and back costs several steps' time in cache misses, so threads that
  // end a little apart, as they always do, leave each other's games alone.
  template <typename Job>
  void run(const Job& job) {
    run(job, [] {});
  }
  // The same, the calling thread running `after` once it has run its own games (and, alone,
  // everyone's), while the others may still be running theirs.
  template <typename Job, typename After>
  void run(const Job& job, const After& after) {
    const size_t chunks = static_cast<size_t>(pool_.threads());
    for (size_t c = 0; c < chunks; ++c) {
      shares_[c].left.store(Share::pack(share_start(c), share_start(c + 1)));
    }
    // A forked child runs every chunk in its one thread, and so takes everything left.
    const bool alone = pool_.alone();
    const size_t margin = alone ? 0 : kBlock;
    pool_.run([&](int chunk) {
      Share& own = shares_[static_cast<size_t>(chunk)];
      for (uint64_t left = own.left.load(std::memory_order_relaxed);
           Share::front(left) < Share::back(left);) {
        const size_t front = Share::front(left);
        const size_t end = std::min(front + kBlock, Share::back(left));
        if (own.left.compare_exchange_weak(left, left + (end - front))) {
          for (size_t i = front; i < end; ++i) job(i);
          left = own.left.load(std::memory_order_relaxed);
        }
      }
      // The calling thread has its own work after its games while the others run theirs.
      if (chunk == 0 && !alone) {
        after();
        return;
      }
      for (size_t k = 1; k < chunks; ++k) {
        Share& share = shares_[(static_cast<size_t>(chunk) + k) % chunks];
        for (uint64_t left = share.left.load(std::memory_order_relaxed);
             Share::back(left) > Share::front(left) + margin;) {
          if (share.left.compare_exchange_weak(left, left - Share::kBack)) {
            job(Share::back(left) - 1);
            left = share.left.load(std::memory_order_relaxed);
          }
        }
      }
      if (chunk == 0) after();
    });
  }
  // Where share c begins (c = threads: the end).
  size_t share_start(size_t c) const { return games_.size() * c / shares_.size(); }
  static constexpr size_t kBlock = 8;
  // What is left of each thread's share: the games [front, back) that no thread has taken yet,
  // both in one word so that the owner and another thread never take the same game.
  struct alignas(64) Share {
    static constexpr uint64_t kBack = uint64_t{1} << 32;
    static uint64_t pack(size_t front, size_t back) { return front | back * kBack; }
    static size_t front(uint64_t left) { return static_cast<size_t>(left & (kBack - 1)); }
    static size_t back(uint64_t left) { return static_cast<size_t>(left >> 32); }
    std::atomic<uint64_t> left{0};
  };
  std::vector<Share> shares_;

  // The arrays of one call's results, made with the GIL held before the games run, and filled by
  // the threads that run them (all but the Python objects: the texts, the inventories).
  struct Batch {
    py::object reward_array, terminated_array, truncated_array;
    double* rewards = nullptr;
    bool *terminated = nullptr, *truncated = nullptr;
    std::array<py::object, kKeys - 1> info_arrays;  // the numbers of the info, key by key
    double *points = nullptr, *level = nullptr, *hit_points = nullptr;
    int64_t *room = nullptr, *moves = nullptr, *seed = nullptr, *state_key = nullptr;
    bool *won = nullptr, *died = nullptr;
  };

  Batch new_batch(bool with_step_results) {
    const size_t n = games_.size();
    Batch b;
    if (with_step_results) {
      b.reward_array = new_array(n, &b.rewards);
      b.terminated_array = new_array(n, &b.terminated);
      b.truncated_array = new_array(n, &b.truncated);
    }
    b.info_arrays = {new_array(n, &b.points), new_array(n, &b.level), new_array(n, &b.hit_points),
                     new_array(n, &b.room),   new_array(n, &b.moves), new_array(n, &b.won),
                     new_array(n, &b.died),   new_array(n, &b.seed),  new_array(n, &b.state_key)};
    return b;
  }

  // Game i's numbers into the batch, and what its Python objects will need: the str of its text
  // if the cache holds it, and its inventory tuple if that is still right. Runs on the pool's
  // threads, which only read the cache and the tuples.
  void gather(Batch& b, size_t i) {
    const Observation& o = *observations_[i];
    const Game& game = *games_[i];
    b.points[i] = o.points;
    b.level[i] = o.level;
    b.hit_points[i] = o.hit_points;
    b.room[i] = o.room;
    b.moves[i] = o.moves;
    b.won[i] = o.won;
    b.died[i] = o.died;
    b.seed[i] = static_cast<int64_t>(game.seed_);
    b.state_key[i] = signed_key(o.state_key);
    made_[i].text = texts_.find(o.text, TextCache::hash(o.text));
    made_[i].inventory = game.same_inventory(o) ? game.inventory_object_.ptr() : nullptr;
  }

  // The texts as a tuple of strs: first those the threads found in the cache, all while the
  // cache is unchanged, then the others, which change it.
  py::tuple texts() {
    const size_t n = games_.size();
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(n));
    check(tuple);
    py::tuple owned = py::reinterpret_steal<py::tuple>(tuple);
    bool all_found = true;
    for (size_t i = 0; i < n; ++i) {
      if (PyObject* text = made_[i].text) {
        Py_INCREF(text);
        PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), text);
      } else {
        all_found = false;
      }
    }
    if (!all_found) {
      for (size_t i = 0; i < n; ++i) {
        if (made_[i].text == nullptr) {
          PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), texts_.get(observations_[i]->text));
        }
      }
    }
    return owned;
  }

  // The info of every game as a dict of arrays, each key with its mask ("_points": all true,
  // shared and read-only), as vector envs give it.
  py::dict infos(const Batch& b) {
    const size_t n = games_.size();
    PyObject** inventory = nullptr;
    py::object inventory_array = new_objects(n, &inventory);
    for (size_t i = 0; i < n; ++i) {
      if (PyObject* items = made_[i].inventory) {
        Py_INCREF(items);
        inventory[i] = items;
      } else {
        inventory[i] = games_[i]->inventory_tuple(*observations_[i], false);
      }
    }
    return info_dict(b, std::move(inventory_array));
  }
  py::dict info_dict(const Batch& b, py::object inventory_array) {
    PyObject* made = _PyDict_NewPresized(2 * kKeys);
    check(made);
    py::dict info = py::reinterpret_steal<py::dict>(made);
    const auto set = [made](const py::object& key, const py::object& value) {
      if (PyDict_SetItem(made, key.ptr(), value.ptr()) != 0) throw py::error_already_set();
    };
    for (size_t k = 0; k + 1 < kKeys; ++k) set(keys_[k], b.info_arrays[k]);
    set(keys_[kKeys - 1], inventory_array);
    for (size_t k = kKeys; k < keys_.size(); ++k) set(keys_[k], mask_);
    return info;
  }

  // The strs of the texts and the inventory tuples of one step (`call`) into `texts` and
  // `inventory`, made by the calling thread with the GIL as the games end, share by share,
  // while the other threads still step theirs; the texts missing from the cache are made anew
  // and noted in missed_ (the cache is left as the threads read it). The GIL is let go again
  // while no game ends for a while (a long fight), for other Python threads.
  void collect(uint64_t call, PyObject* texts, PyObject** inventory, Unlocked& gil) {
    const size_t chunks = static_cast<size_t>(pool_.threads());
    cursors_.resize(chunks);
    for (size_t c = 0; c < chunks; ++c) cursors_[c] = share_start(c);
    size_t left = games_.size();
    gil.lock();
    std::chrono::steady_clock::time_point idle_since;  // read only once it has waited a while
    for (int spins = 0; left > 0;) {
      const bool others_busy = pool_.workers_busy();
      size_t made = 0;
      for (size_t c = 0; c < chunks; ++c) {
        const size_t end = share_start(c + 1);
        for (size_t& i = cursors_[c];
             i < end && made_[i].call.load(std::memory_order_acquire) == call; ++i) {
          collect_one(i, texts, inventory);
          ++made;
        }
      }
      left -= made;
      if (made != 0) {
        spins = 0;
        continue;
      }
      if (!others_busy) break;  // every thread has ended: a game that has not failed
      Pool::relax();
      if (++spins % 64 == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (spins == 64) idle_since = now;
        if (now - idle_since > kHoldTime) {
          gil.unlock();
          while (pool_.workers_busy()) std::this_thread::yield();
          gil.lock();
        }
      }
    }
  }
  void collect_one(size_t i, PyObject* texts, PyObject** inventory) {
    const Made& made = made_[i];
    PyObject* text = made.text;
    if (text != nullptr) {
      Py_INCREF(text);
    } else {
      text = new_text(observations_[i]->text);
      missed_.push_back(i);
    }
    PyTuple_SET_ITEM(texts, static_cast<Py_ssize_t>(i), text);
    PyObject* items = made.inventory;
    if (items != nullptr) {
      Py_INCREF(items);
    } else {
      items = games_[i]->inventory_tuple(*observations_[i], false);
    }
    inventory[i] = items;
  }
  static constexpr std::chrono::microseconds kHoldTime{20};

  std::vector<std::unique_ptr<Game>> games_;
  std::vector<SeedStream> streams_;
  // The episode ended at the last step: the next one resets. A word each, so that threads
  // stepping neighbouring games seldom share a cache line of them.
  std::vector<uint64_t> ended_;
  std::vector<const Observation*> observations_;
  std::vector<std::string_view> lines_;
  std::vector<std::string> converted_;  // the lines of a numpy array of fixed-width texts
  // What the Python objects of game i's last step need, found by the thread that ran it (each
  // borrowed, or null: made anew).
  struct Made {
    PyObject* text = nullptr;       // the str of its text, from texts_
    PyObject* inventory = nullptr;  // its inventory tuple, still right
    std::atomic<uint64_t> call{0};  // the step whose results these are, set last
  };
  std::unique_ptr<Made[]> made_;
  uint64_t calls_ = 0;           // steps so far
  std::vector<size_t> missed_;   // the games whose texts were made anew in this step
  std::vector<size_t> cursors_;  // the next game of each share whose objects are to be made

  py::array_t<bool> mask_;
  // The strs of the games' recent texts, some 32 slots a game: 448 games stepped together along a
  // script found a fifth of their texts missing from 1024 slots and 3% from 16384, and each one
  // missing is a str made by the calling thread alone, with the GIL.
  TextCache texts_;
  std::array<py::object, 2 * kKeys> keys_;  // the info's keys and their masks' keys
  Pool pool_;
  bool seeded_ = false;
};

}  // namespace
}  // namespace marrowen

PYBIND11_MODULE(_core, m) {
  using marrowen::Game;
  using marrowen::SeedStream;
  using marrowen::VectorGames;
  m.doc() = "The compiled core of marrowen: one game, many games, the seed generator.";
  m.attr("__version__") = MARROWEN_VERSION;
  m.attr("CANDIDATE_ACTIONS") =
      py::reinterpret_steal<py::tuple>(marrowen::ActionTexts::get().tuple());

  py::class_<SeedStream>(m, "SeedStream",
                         "numpy's PCG64 seeded through its SeedSequence: next() draws what "
                         "Generator(PCG64(seed)).integers(0, 2**63) draws.")
      .def(py::init(&SeedStream::from_int), py::arg("seed"))
      .def("next", &SeedStream::next)
      .def(py::pickle([](const SeedStream& s) { return py::make_tuple(s.words()); },
                      [](const py::tuple& t) {
                        return SeedStream::from_words(t[0].cast<std::array<uint64_t, 4>>());
                      }));

  py::class_<Game>(m, "Game", "One session of the game with an env's settings.")
      .def(py::init<std::string, std::string, std::optional<long>>(), py::arg("name"),
           py::arg("scrolling"), py::arg("max_steps"))
      .def("reset", &Game::py_reset, py::arg("seed"))
      .def("step", &Game::py_step, py::arg("action"))
      .def("valid_actions", &Game::valid_actions, py::arg("changes"))
      .def("action_mask", &Game::action_mask, py::arg("changes"), py::arg("as_array"))
      .def("snapshot", &Game::snapshot)
      .def("restore", &Game::restore, py::arg("snapshot"))
      .def("render", &Game::render)
      .def_property_readonly("name", &Game::name)
      .def_property_readonly("scrolling", &Game::scrolling)
      .def_property_readonly("max_steps", &Game::max_steps)
      .def_property_readonly("seed", &Game::seed)
      .def_property_readonly("started", &Game::started)
      .def(py::pickle([](Game& game) { return game.get_state(); },
                      [](const py::tuple& state) { return Game::from_state(state); }));

  py::class_<VectorGames>(m, "VectorGames", "Many sessions stepped in one call.")
      .def(py::init<size_t, std::string, std::string, std::optional<long>, int>(),
           py::arg("num_envs"), py::arg("name"), py::arg("scrolling"), py::arg("max_steps"),
           py::arg("threads"))
      .def("reset", &VectorGames::reset, py::arg("seeds"))
      .def("step", &VectorGames::step, py::arg("actions"))
      .def("valid_actions", &VectorGames::valid_actions, py::arg("changes"))
      .def("action_masks", &VectorGames::action_masks, py::arg("changes"))
      .def("render", &VectorGames::render)
      .def_property_readonly("threads", &VectorGames::threads)
      .def("__len__", &VectorGames::size);
}
