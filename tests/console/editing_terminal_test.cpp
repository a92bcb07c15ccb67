// The editing terminal that every front end with an ANSI screen runs, driven by a scripted key
// source: the keys typed (in bursts, slowly, with pauses that the Escape rule hears), stops and
// continues, and the window's size, played against a model of the screen that shows what the
// player sees. Whenever the game waits for a key, nothing it wrote may be held back.
#include "console/editing_terminal.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/screen_model.h"

namespace marrowen {
namespace {

// The screen a terminal is given: what reaches it, and the window it reports.
class ModelScreen : public TerminalScreen {
 public:
  explicit ModelScreen(WindowSize window) : size(window) {}
  void write(std::string_view written) override {
    bytes += written;
    ++writes;
    model.play(written);
  }
  std::optional<WindowSize> window_size() override { return size; }
  bool attributes_reset() override { return std::exchange(attributes_reset_, false); }

  // What the shell does while the game is stopped: it writes on the screen and resets the
  // attributes.
  void shell_writes(std::string_view shell) {
    model.play(shell);
    attributes_reset_ = true;
  }

  WindowSize size;
  std::string bytes;  // everything written
  int writes = 0;
  ScreenModel model;

 private:
  bool attributes_reset_ = false;
};

// What the player does, in order.
struct Input {
  enum Kind { kKeys, kPause, kContinue, kResize } kind;
  std::string bytes;  // kKeys: read in one piece; kContinue: what the shell wrote meanwhile
  int ms = 0;
  bool shell_had_screen = false;
  WindowSize size{};
};
Input keys(std::string bytes) { return {Input::kKeys, std::move(bytes)}; }
Input pause(int ms) { return {Input::kPause, "", ms}; }
Input continued() { return {Input::kContinue, ""}; }
Input stopped_and_continued(std::string shell) {
  return {Input::kContinue, std::move(shell), 0, true};
}
Input resize(int columns, int rows) { return {Input::kResize, "", 0, false, {columns, rows}}; }

// Plays the script to the terminal. A pause longer than a bounded wait is a time out; within an
// unbounded one it just passes.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys(std::vector<Input> script, ModelScreen& screen)
      : script_(std::move(script)), screen_(screen) {}
  void watch(Terminal& terminal) { terminal_ = &terminal; }

  Key next(int wait_ms) override {
    for (;;) {
      if (typed_ahead()) return {Event::kByte, static_cast<unsigned char>(burst_[next_++])};
      if (at_ == script_.size()) return {Event::kEnded};
      expect_nothing_held_back();
      const Input& input = script_[at_++];
      switch (input.kind) {
        case Input::kKeys:
          burst_ = input.bytes;
          next_ = 0;
          break;
        case Input::kPause:
          if (wait_ms >= 0 && input.ms > wait_ms) return {Event::kNoByte};
          break;
        case Input::kContinue:
          if (input.shell_had_screen) screen_.shell_writes(input.bytes);
          return {Event::kContinued, 0, input.shell_had_screen};
        case Input::kResize:
          screen_.size = input.size;
          break;
      }
    }
  }
  bool typed_ahead() const override { return next_ < burst_.size(); }

 private:
  // The game waits for a key here: everything it wrote must be on the screen already.
  void expect_nothing_held_back() {
    if (terminal_ == nullptr) return;
    const size_t shown = screen_.bytes.size();
    terminal_->flush();
    EXPECT_EQ(screen_.bytes.substr(shown), "") << "held back while the game waits for a key";
  }

  std::vector<Input> script_;
  size_t at_ = 0;
  std::string burst_;
  size_t next_ = 0;
  ModelScreen& screen_;
  Terminal* terminal_ = nullptr;
};

constexpr size_t kMaxLine = 255;

struct Played {
  std::vector<std::optional<std::string>> lines;
  std::vector<std::string> rows;
  std::string bytes;
  int writes;
};

// Reads `reads` lines after a prompt "P>" each, as the Console does, with the line's row ended
// after each.
Played play(std::vector<Input> script, size_t reads, EditingTerminal::Setup setup = {},
            WindowSize window = {80, 25}) {
  auto screen = std::make_unique<ModelScreen>(window);
  ModelScreen& shown = *screen;
  auto keys = std::make_unique<ScriptedKeys>(std::move(script), shown);
  ScriptedKeys& typist = *keys;
  EditingTerminal terminal(std::move(screen), std::move(keys), setup);
  typist.watch(terminal);
  Played played;
  for (size_t i = 0; i < reads; ++i) {
    terminal.write("P>", 7);
    played.lines.push_back(terminal.read_line(kMaxLine, 3, 7));
    terminal.line_feed();
  }
  terminal.flush();
  played.rows = shown.model.rows();
  played.bytes = shown.bytes;
  played.writes = shown.writes;
  return played;
}

using Lines = std::vector<std::optional<std::string>>;
using Rows = std::vector<std::string>;

TEST(EditingTerminal, KeysEditTheLineAndTheScreenShowsIt) {
  const EditingTerminal::Setup browser{.escape_wait_ms = 50};
  const EditingTerminal::Setup windows{.ctrl_z_ends_input = true};
  struct Case {
    const char* what;
    std::vector<Input> script;
    Lines lines;
    Rows rows;
    EditingTerminal::Setup setup = {};
    WindowSize window = {80, 25};
  };
  const Case cases[] = {
      {"Backspace, Ctrl-H and Left delete; two lines typed ahead in one burst",
       {keys("GET AXX\x7f"
             "E\rKILL 99\x1b[D\x1b[C\x08"
             "7\r")},
       {"GET AXE", "KILL 7"},
       {"P>GET AXE", "P>KILL 7"}},
      {"a lone Escape clears the line once no byte follows it within the wait",
       {keys("BOB\x1b"), pause(300), keys("[DN\r")},
       {"[DN"},
       {"P>[DN"}},
      {"a key soon after a lone Escape is a key of its own",
       {keys("BOB\x1b"), pause(20), keys("ANN\r")},
       {"ANN"},
       {"P>ANN"}},
      {"arrows split over a slow link are keys, never text",
       {keys("ABX\x1b["), pause(300), keys("1;"), pause(300), keys("5DC\x1bO"), pause(300),
        keys("D\r")},
       {"ABX"},
       {"P>ABX"}},
      {"a [ within the wait makes a key's sequence",
       {keys("AB\x1b"), pause(70), keys("[DC\r")},
       {"AC"},
       {"P>AC"}},
      {"a shorter wait where the keys come whole",
       {keys("AB\x1b"), pause(70), keys("[DC\r")},
       {"[DC"},
       {"P>[DC"},
       browser},
      {"Up and Down recall the lines typed before, to be edited",
       {keys("L\r"), keys("GET\r"), keys("\x1b[A\x1b[A"), keys("\x1b[B\x7fM\r"), keys("\x1bOA\r")},
       {"L", "GET", "GEM", "GEM"},
       {"P>L", "P>GET", "P>GEM", "P>GEM"}},
      {"wide characters and marks: two columns, none; deleted whole",
       {keys("\xe6\xbc\xa2\xe5\xad\x97x\x7f\x7fQe\xcc\x81\r")},
       {"\xe6\xbc\xa2Qe\xcc\x81"},
       {"P>\xe6\xbc\xa2Qe\xcc\x81"}},
      {"a character whose bytes come apart is shown once whole",
       {keys("Caf\xc3"), pause(300), keys("\xa9!\r")},
       {"Caf\xc3\xa9!"},
       {"P>Caf\xc3\xa9!"}},
      {"the line keeps 255 characters, wrapped at column 80",
       {keys(std::string(300, 'a') + "\r")},
       {std::string(255, 'a')},
       {"P>" + std::string(78, 'a'), std::string(80, 'a'), std::string(80, 'a'),
        std::string(17, 'a')}},
      {"C0 and C1 controls are neither kept nor shown",
       {keys("A\x01\tB\xc2\x9b"
             "31mC\xc2\x85\xc2\xa0\r")},
       {"AB31mC\xc2\xa0"},
       {"P>AB31mC\xc2\xa0"}},
      {"Ctrl-D on an empty line ends the input for good",
       {keys("ab\x04\x7f\x7f\x04"), keys("N\r")},
       {std::nullopt, std::nullopt},
       {"P>", "P>"}},
      {"the end of the input in the middle of a line", {keys("GE")}, {std::nullopt}, {"P>GE"}},
      {"Ctrl-Z is a control where it ends nothing", {keys("\x1aN\r")}, {"N"}, {"P>N"}},
      {"Ctrl-Z then another key is taken back; then Enter ends the input",
       {keys("\x1a"), keys("N\r"), keys("\x1a"), keys("\r")},
       {"N", std::nullopt},
       {"P>N", "P>"},
       windows},
      {"a continue draws the wrapped line over itself",
       {keys(std::string(79, 'x')), continued(), keys("\r")},
       {std::string(79, 'x')},
       {"P>" + std::string(78, 'x'), "x"}},
      {"after Ctrl-Z and fg the line is drawn again below the shell's rows",
       {keys("LO"), stopped_and_continued("\r\n[1]+ Stopped\r\n$ fg\r\n"), keys("OX\x1b[DK\r")},
       {"LOOK"},
       {"P>LO", "[1]+ Stopped", "$ fg", "P>LOOK"}},
      {"a window made smaller is told on a row before the next prompt",
       {keys("L"), resize(60, 20), keys("\r"), resize(60, 20), keys("\r")},
       {"L", "", std::nullopt},
       {"P>L", "The game needs 80x25; this window is 60x20.", "P>", "P>"}},
      {"a window too short at the start is told before the first prompt",
       {keys("\r")},
       {""},
       {"The game needs 80x25; this window is 80x20.", "P>"},
       {},
       {80, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t reads = c.lines.size();
    const Played played = play(c.script, reads, c.setup, c.window);
    EXPECT_EQ(played.lines, c.lines);
    EXPECT_EQ(played.rows, c.rows);
  }
}

TEST(EditingTerminal, KeysTypedOneByOneAreShownEachAtOnceAndABurstTogether) {
  const Played slow = play({keys("L"), keys("O"), keys("O"), keys("K"), keys("\r")}, 1);
  const Played burst = play({keys("LOOK\r")}, 1);
  EXPECT_EQ(slow.bytes, burst.bytes);
  EXPECT_EQ(slow.writes, 6);   // the prompt, each key before the next one comes, the row's end
  EXPECT_EQ(burst.writes, 2);  // the prompt, then the whole line with the row's end
}

TEST(EditingTerminal, TheColourIsSetAgainWhereAStopResetTheAttributes) {
  // The redraw after a stop sets the colour before it erases, so that the erase leaves black.
  const Played stopped = play({keys("LO"), stopped_and_continued("\r\n"), keys("\r")}, 1);
  EXPECT_EQ(stopped.bytes, "\x1b[0;37;40mP>LO\x1b[0;37;40m\r\x1b[JP>LO\r\n");

  // A stop while the game writes: the next text sets its colour again.
  auto screen = std::make_unique<ModelScreen>(WindowSize{80, 25});
  ModelScreen& shown = *screen;
  {
    EditingTerminal terminal(std::move(screen), std::unique_ptr<KeySource>(), {});
    terminal.write("A", 7);
    terminal.flush();
    shown.shell_writes("");
    terminal.write("B", 7);
    terminal.flush();
    EXPECT_EQ(shown.bytes, "\x1b[0;37;40mA\x1b[0;37;40mB");
  }
}

TEST(EchoingLineInput, EchoesEachKeyIntoTheStreamAtOnceWithoutCursorControl) {
  auto echo = std::make_unique<ModelScreen>(WindowSize{80, 25});
  ModelScreen& stream = *echo;
  auto typist = std::make_unique<ScriptedKeys>(
      std::vector<Input>{keys("Anx"), keys("\x7fn\r"), keys("\x1b[A\xc2\x9b!\r")}, stream);
  EchoingLineInput input(std::move(typist), std::move(echo));
  EXPECT_TRUE(input.shows_typed_line());
  EXPECT_EQ(input.read_line(kMaxLine), "Ann");
  EXPECT_EQ(input.read_line(kMaxLine), "Ann!");
  EXPECT_EQ(input.read_line(kMaxLine), std::nullopt);
  EXPECT_EQ(stream.bytes, "Anx\b \bnAnn!");
  EXPECT_EQ(stream.writes, 7);  // every key that shows anything
}

}  // namespace
}  // namespace marrowen
