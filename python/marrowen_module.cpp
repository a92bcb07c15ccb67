// The Python module: `import marrowen`, then marrowen.Env, shaped as reinforcement-learning
// libraries expect an environment (reset, step, an info dict), over one agent session.
//
//   env = marrowen.Env(seed=1)
//   text, info = env.reset()
//   text, reward, terminated, truncated, info = env.step("N")
//
// The hot calls build their results with the C API directly: a step costs a few allocations of
// Python objects and nothing else.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "agent/session.h"
#include "posix/system_clock.h"

namespace py = pybind11;

namespace marrowen {
namespace {

// The keys of the info dict, made once.
struct InfoKeys {
  // Interned strings carry a cached hash and are usually matched by pointer, so filling a dict
  // with them avoids building and hashing seven key strings at each step.
  PyObject* points = PyUnicode_InternFromString("points");
  PyObject* level = PyUnicode_InternFromString("level");
  PyObject* hit_points = PyUnicode_InternFromString("hit_points");
  PyObject* room = PyUnicode_InternFromString("room");
  PyObject* moves = PyUnicode_InternFromString("moves");
  PyObject* won = PyUnicode_InternFromString("won");
  PyObject* died = PyUnicode_InternFromString("died");
};

const InfoKeys& info_keys() {
  static const InfoKeys* keys = new InfoKeys;  // kept for the life of the interpreter
  return *keys;
}

// Takes over the caller's reference to `value` but only borrows `key`. PyDict_SetItem adds a
// reference of its own, so the one from the creating call is dropped afterwards. A null `value`
// means that call failed with a Python error already set, which lets new_info pass results
// straight in unchecked.
void set_item(PyObject* dict, PyObject* key, PyObject* value) {
  if (value == nullptr || PyDict_SetItem(dict, key, value) != 0) throw py::error_already_set();
  Py_DECREF(value);
}

// Returns a new reference that the caller must hand on, as step and pair do by putting it in a
// tuple slot.
PyObject* new_info(const Observation& o) {
  const InfoKeys& k = info_keys();
  PyObject* info = PyDict_New();
  if (info == nullptr) throw py::error_already_set();
  set_item(info, k.points, PyFloat_FromDouble(o.points));
  set_item(info, k.level, PyFloat_FromDouble(o.level));
  set_item(info, k.hit_points, PyFloat_FromDouble(o.hit_points));
  set_item(info, k.room, PyLong_FromLong(o.room));
  set_item(info, k.moves, PyLong_FromLong(o.moves));
  set_item(info, k.won, PyBool_FromLong(o.won));
  set_item(info, k.died, PyBool_FromLong(o.died));
  return info;
}

// The game writes UTF-8; a byte that is none (a name typed so) reads as U+FFFD.
PyObject* new_text(const std::string& text) {
  // The string is a copy, so an observation held in Python stays as it was when the session goes
  // on to its next text.
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (s == nullptr) throw py::error_already_set();
  return s;
}

// Joins one session to the settings that each new game starts from. The seed to use next lives
// here and not in the session, so pickling has to carry it beside the snapshot.
class Env {
 public:
  Env(std::optional<uint64_t> seed, std::string name, std::string scrolling,
      std::optional<long> max_steps)
      : session_(session_options()),
        next_seed_(seed),
        name_(std::move(name)),
        scrolling_(std::move(scrolling)),
        max_steps_(max_steps) {
    // No value means no limit, while 0 is allowed and truncates at the first step that does not
    // end the game. Python sees this as a ValueError.
    if (max_steps_ && *max_steps_ < 0) throw py::value_error("max_steps must not be negative");
  }

  // A seed given here or to the Env is used, and each later reset without one takes the next
  // number; without any seed the episodes are seeded from the system's random device.
  py::tuple reset(std::optional<uint64_t> seed) {
    // With Env(seed=1), resets use 1, 2, 3; a reset(seed=10) then uses 10, and the one after it
    // 11. With no seed at all, only the first reset asks the random device: had it given 500, the
    // next would use 501.
    if (seed) next_seed_ = seed;
    const uint64_t used = next_seed_ ? *next_seed_ : fresh_seed();
    next_seed_ = used + 1;
    const Observation& o = session_.reset(used, name_, scrolling_);
    return pair(o);
  }

  py::tuple step(std::string_view action) {
    const Observation& o = session_.step(action);
    // A game that ends on its last allowed step counts as terminated, so the two flags are never
    // both true. The limit is tested against the observation's own move count; truncation is only
    // reported, and the session is not stopped.
    const bool truncated = !o.done && max_steps_ && o.moves >= *max_steps_;
    PyObject* result = PyTuple_New(5);
    if (result == nullptr) throw py::error_already_set();
    // PyTuple_SET_ITEM steals the reference it is given, so none of the five values is released
    // here.
    PyTuple_SET_ITEM(result, 0, new_text(o.text));
    PyTuple_SET_ITEM(result, 1, PyFloat_FromDouble(o.reward));
    PyTuple_SET_ITEM(result, 2, PyBool_FromLong(o.done));
    PyTuple_SET_ITEM(result, 3, PyBool_FromLong(truncated));
    PyTuple_SET_ITEM(result, 4, new_info(o));
    return py::reinterpret_steal<py::tuple>(result);
  }

  py::list valid_actions() {
    // The vector is a member so that its storage is reused from call to call. It holds views only,
    // which are copied into Python strings below.
    session_.valid_actions(actions_);
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(actions_.size()));
    if (list == nullptr) throw py::error_already_set();
    for (size_t i = 0; i < actions_.size(); ++i) {
      PyObject* s = PyUnicode_FromStringAndSize(actions_[i].data(),
                                                static_cast<Py_ssize_t>(actions_[i].size()));
      if (s == nullptr) {
        // Slots not yet filled are null, which the list's destructor accepts, so dropping the list
        // also frees the strings already placed.
        Py_DECREF(list);
        throw py::error_already_set();
      }
      PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), s);
    }
    return py::reinterpret_steal<py::list>(list);
  }

  py::bytes snapshot() {
    // The buffer keeps its capacity between calls; py::bytes copies it, so a later snapshot leaves
    // earlier ones unchanged.
    session_.snapshot(bytes_);
    return py::bytes(bytes_);
  }

  py::tuple restore(std::string_view bytes) { return pair(session_.restore(bytes)); }

  // What pickling keeps: the settings, and the game as a snapshot (None before the first reset).
  py::tuple get_state() {
    py::object game = py::none();
    if (session_.started()) game = snapshot();
    // The leading 1 marks the layout. from_state reads these six fields by position, so a change
    // in their order or number must be made in both places, with a new mark. Keeping next_seed_
    // lets an unpickled Env continue the same series of seeds.
    return py::make_tuple(1, next_seed_, name_, scrolling_, max_steps_, game);
  }

  static Env from_state(const py::tuple& state) {
    // The size is tested first, so that an empty tuple is rejected before its first element is
    // read.
    if (state.size() != 6 || state[0].cast<int>() != 1) {
      throw py::value_error("not the pickled state of a marrowen.Env");
    }
    Env env(state[1].cast<std::optional<uint64_t>>(), state[2].cast<std::string>(),
            state[3].cast<std::string>(), state[4].cast<std::optional<long>>());
    // None leaves the session unstarted, just as it was when pickled.
    if (!state[5].is_none()) env.session_.restore(state[5].cast<std::string>());
    return env;
  }

  const std::string& name() const { return name_; }
  const std::string& scrolling() const { return scrolling_; }
  std::optional<long> max_steps() const { return max_steps_; }

 private:
  static Session::Options session_options() {
    // The session options hold a pointer to this clock. Being static, it is shared by all Envs and
    // stays at the same address when an Env is moved, as from_state may do in returning one.
    static SystemClock clock;  // no state of its own: the date of the high-score entries
    Session::Options options;
    options.clock = &clock;
    return options;
  }
  static uint64_t fresh_seed() {
    std::random_device device;
    // Two 32-bit draws fill the two halves: 1 and 2 would give 0x100000002.
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }
  // The result shared by reset and restore, which have no reward or end flags to report.
  py::tuple pair(const Observation& o) {
    PyObject* result = PyTuple_New(2);
    if (result == nullptr) throw py::error_already_set();
    PyTuple_SET_ITEM(result, 0, new_text(o.text));
    PyTuple_SET_ITEM(result, 1, new_info(o));
    return py::reinterpret_steal<py::tuple>(result);
  }

  Session session_;
  std::optional<uint64_t> next_seed_;
  std::string name_;
  std::string scrolling_;
  std::optional<long> max_steps_;
  std::vector<std::string_view> actions_;
  std::string bytes_;
};

}  // namespace
}  // namespace marrowen

// The name given here must match that of the built extension file, since Python looks for an init
// function named after it.
PYBIND11_MODULE(marrowen, m) {
  using marrowen::Env;
  m.doc() = "The text adventure Marrowen as an environment for programs that play it.";
  m.attr("__version__") = MARROWEN_VERSION;
  // The optional arguments accept None through the converters in pybind11/stl.h, so that include
  // is needed though nothing here names it.
  py::class_<Env>(m, "Env", R"(One game of Marrowen, played a command line at a time.

reset(seed=None) -> (observation, info); step(action) -> (observation, reward, terminated,
truncated, info). The observation is the text the game writes in answer, up to and including
the next prompt; info holds points, level, hit_points, room, moves, won and died. A game ends
(terminated) when the adventure is over; with max_steps it is truncated after that many
steps. valid_actions() lists the commands that would change the game, snapshot() gives its
state as bytes and restore(bytes) goes back to it. An Env pickles through its snapshot.)")
      .def(py::init<std::optional<uint64_t>, std::string, std::string, std::optional<long>>(),
           py::arg("seed") = py::none(), py::arg("name") = "AGENT", py::arg("scrolling") = "Y",
           py::arg("max_steps") = py::none())
      .def(
          "reset",
          [](Env& env, std::optional<uint64_t> seed, const py::object&) { return env.reset(seed); },
          py::kw_only(), py::arg("seed") = py::none(), py::arg("options") = py::none(),
          "Starts a new game; returns (observation, info). `options` is accepted and unused.")
      .def("step", &Env::step, py::arg("action"),
           "Obeys one command line; returns (observation, reward, terminated, truncated, info).")
      .def("valid_actions", &Env::valid_actions,
           "The commands that would change the game from here, in a fixed order.")
      .def("snapshot", &Env::snapshot, "The game's state as bytes, the same on every platform.")
      .def("restore", &Env::restore, py::arg("snapshot"),
           "Goes back to a snapshot; returns (observation, info) with an empty observation.")
      .def(
          "close", [](Env&) {}, "Nothing to release: there for the environment protocol.")
      .def_property_readonly("name", &Env::name)
      .def_property_readonly("scrolling", &Env::scrolling)
      .def_property_readonly("max_steps", &Env::max_steps)
      .def(py::pickle([](Env& env) { return env.get_state(); },
                      [](const py::tuple& state) { return Env::from_state(state); }));
}
