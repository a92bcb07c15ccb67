// The shared high-score table of an installed game, and the group that guards it.
//
// Installed from the Debian package, the program is set-group-id `games`, and the one table of
// every player of the machine lies in a folder only that group may enter. The program gives the
// group up at once (its effective group becomes the player's own) and takes it back only around
// the calls on the shared table: open, lock, read, the journal, the rewrite, and clearing up what
// a killed game left. Everything else (reading the keys, writing the screen, the files a player
// names with --scores or --transcript) runs with the player's own rights only. Nothing of the
// environment decides where those calls go: the table's path is fixed when the program is built.
//
// A program that was not started set-group-id (a checkout's build) has no group to give up, and
// the calls run as they are.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/score_file_system.h"

namespace marrowen {

// The shared table of this build, or empty when it keeps the high scores in the current folder.
std::string shared_table_path();

// Gives up the group the program was started with, keeping it only as the saved group, so that
// it can be taken back around the shared table's calls. The first thing main does. Returns the
// reason when it cannot: the program must not go on then.
std::optional<std::string> set_games_group_aside();

// Gives up the saved group for good, for a program that will not use the shared table.
std::optional<std::string> give_up_games_group();

// Where this game keeps its high scores: `path` (empty for the file the options name) through
// `files`, or the reason why the group could not be handled, when nothing may be played.
struct ScoreFileChoice {
  std::unique_ptr<ScoreFileSystem> files;
  std::string path;
  std::optional<std::string> failure;
};

// The shared table through the group when `use_shared` (no --scores was given, and the game
// keeps high scores) and the build has one; else the calls on the files the player names, with
// the group given up for good. `asked_to_end` is PosixScoreFiles's.
ScoreFileChoice choose_score_files(bool use_shared, std::function<bool()> asked_to_end);

// The score-file calls of `files` with the group taken back around each of them. A group that
// cannot be taken back fails the call, with the reason, so that nothing is saved; one that cannot
// be given up again ends the program at once, with the reason on standard error, since it must
// not go on with the group.
std::unique_ptr<ScoreFileSystem> with_games_group(std::unique_ptr<ScoreFileSystem> files);

}  // namespace marrowen
