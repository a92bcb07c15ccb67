// The table of the 20 best results: the update at the end of every game (read the file, place
// the new result, write the file back) and the screen that shows the table.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "endgame/score_file.h"
#include "platform/score_file_system.h"
#include "world/game_state.h"

namespace marrowen {

inline constexpr std::string_view kDefaultEntryName = "MERLIN (killed by Morgana)";

// Where this game's result is kept: the file (the --scores option) and the platform's calls that
// reach it, handed from the start-up options to the end sequence. Without the calls the table
// starts from the default entries and nothing is saved.
struct HighScoreFile {
  std::string path = "MARROWEN.TXT";
  ScoreFileSystem* files = nullptr;  // the front end's; not owned
};

struct HighScoreUpdate {
  HighScoreTable table;  // as read, with the default names and the new result placed
  bool written = false;  // the file was replaced (a result too low to enter leaves it alone)
  std::optional<std::string> save_failure;  // why the file could not be written
};

// The insertion pass: the carried entry, starting as `result`, changes places with every entry
// that has strictly fewer points, from entry 1 to 20; what is carried after entry 20 drops out.
void insert_result(HighScoreTable& table, const HighScoreEntry& result);

// Reads the file at `file.path` through `file.files`, places the game's result (`entry_name`,
// which the end sequence builds, with the points and the level) and writes the file back, all
// under the file's lock. A result below entry 20 leaves the file untouched. Without file calls
// the table starts empty and the result is not saved.
// When another program holds the file's lock for a while, `say_waiting` is called once (it may
// be empty); a wait that runs out or that a signal ends leaves the result unsaved.
HighScoreUpdate update_high_scores(const GameState& state, const std::string& entry_name,
                                   const HighScoreFile& file,
                                   const std::function<void()>& say_waiting = {});

// The table screen, then "Press RETURN". Says so when the scores could not be saved.
void show_high_scores(const HighScoreUpdate& update, Console& console);

// The table as the file at `path` (or the file a link there points to) holds it, with the
// default name in every empty place: the 20 default entries when there is no file. `failure`
// says why a file that is there could not be read.
HighScoreTable read_high_scores(ScoreFileSystem& files, const std::string& path,
                                std::optional<std::string>& failure);

// The heading and the 20 rows of the table screen (rank, name, level, points) on rows 1 to 21
// of a screen just cleared.
void print_high_score_table(const HighScoreTable& table, Console& console);

// A name as the screen may show it: control characters, the controls of text direction and any
// byte that is no part of a well-formed character become "?", so that a file can neither send
// escape sequences to the terminal nor reorder the row a name stands on.
std::string printable_name(std::string_view name);

}  // namespace marrowen
