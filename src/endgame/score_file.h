// The high-score file on disk, and the only code that reads or writes it, through the
// platform's ScoreFileSystem. The file holds 20 entries of three lines each (name, points,
// level), every line ended by CR LF.
//
// Reading never fails the game: a missing file, a damaged one (binary junk, endless lines, more
// than 60 lines, numbers out of range, lines ended by CR LF, LF or CR alone) and lines that are
// missing all read as well as they can, the missing ones as empty lines, in bounded memory. Writing
// is atomic: the new table goes to a temporary file beside the old one, is flushed to disk and put
// in its place in one step, so that a reader, a crash or a full disk leaves either the old table or
// the new one, never a mix. A symbolic link stays a link: the file it points to is the one
// replaced, and it keeps its permission bits. One game's read-insert-write runs under a
// ScoreFileLock, so that games ending at the same moment do not lose each other's results; nothing
// but the score file is ever left behind.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/score_file_system.h"

namespace marrowen {

struct HighScoreEntry {
  std::string name;
  float points = 0;
  float level = 0;
};

inline constexpr int kHighScoreEntries = 20;

// Entries 1 to 20, best first; entry 0 is not used.
using HighScoreTable = std::array<HighScoreEntry, kHighScoreEntries + 1>;

// Lines longer than this are cut here when read; the rest of such a line is skipped, and the
// lines after it are read as usual. A file whose first kMaxScoreFileBytes bytes do not end its
// 60th line (a file of that size or more) is no table of ours: it is reported as unreadable, so
// never replaced.
inline constexpr size_t kMaxScoreLineBytes = 4096;
inline constexpr size_t kMaxScoreFileBytes = 16 << 20;

// How long a game waits quietly for the lock that another program holds before it says so, and
// how long in all before it gives up without saving.
inline constexpr double kQuietLockWaitSeconds = 1;
extern const double kLockWaitSeconds;

struct ScoreFileContents {
  HighScoreTable table;
  // Set when the file exists but could not be read (a directory or a device of that name, no
  // permission, an I/O error): the table then reads as empty, but the file must not be replaced
  // by it.
  std::optional<std::string> read_failure;
  // Whether there was a file to read.
  bool found = false;
};

// Reads the file `path` names (a link is followed).
ScoreFileContents read_score_file(ScoreFileSystem& files, const std::string& path);

// The bytes of a score file for `table`: each name as stored, each number as the console prints
// it (sign position, digits, one blank), every line ended by CR LF.
std::string score_file_text(const HighScoreTable& table);

// Replaces the file `path` names (the target of a link) by `table` atomically, keeping its
// permission bits; nothing is left beside it, whatever fails. Returns the reason when it could
// not. The caller holds the ScoreFileLock.
std::optional<std::string> write_score_file(ScoreFileSystem& files, const std::string& path,
                                            const HighScoreTable& table);

// A table kept in place (ScoreFileSystem::keeps_in_place) is updated through a journal beside
// it: the new table is written whole to the journal and made durable, then written over the
// table, then the journal is removed. A game killed on the way leaves an incomplete journal (the
// table untouched), which the next game discards, or a complete one, which the next game applies
// before it reads the table; so the table is never torn and no saved result is lost. A journal
// is one header line, "MARROWEN JOURNAL", the table's length and a digest of it, then the table.
std::string journal_record(std::string_view table_text);
// The table of a complete journal record; nothing for one that is torn or no journal of ours.
std::optional<std::string> journal_table(std::string_view record);

// Finishes what a killed game left beside the table kept in place at `path`: a complete journal
// is applied, an incomplete one discarded. The caller holds the ScoreFileLock and reads the
// table afterwards. Returns the reason when the table must be neither read as it is nor
// replaced.
std::optional<std::string> finish_left_journal(ScoreFileSystem& files, const std::string& path);

// Writes `table` over the table kept in place at `path`, which exists, through the journal.
// Returns the reason when it could not; the table is then as it was, or a complete journal of
// the new one is left for the next game to apply. The caller holds the ScoreFileLock.
std::optional<std::string> rewrite_score_file(ScoreFileSystem& files, const std::string& path,
                                              const HighScoreTable& table);

// The temporaries that the platforms write beside the score file are named alike, so that a
// game can tell those that killed games left from every other file. For the score file called
// `file_name` (no folder), in a folder whose names may be `name_max` bytes long, the stem is the
// file's name, cut and marked by a hash of it when a temporary's name would not fit otherwise, so
// that the temporary's name fits wherever the file's own name fits. A temporary's name is the
// stem, ".tmp", the game's process number and two more numbers, each after a "-".
std::string temporary_stem(std::string_view file_name, size_t name_max);
std::string temporary_file_name(std::string_view stem, int64_t process, unsigned counter,
                                unsigned attempt);
// Whether `name` is a temporary's name for `stem`, and if so the process number in it.
bool is_temporary_of(std::string_view name, std::string_view stem, int64_t* process);

// The exclusive lock of one game's read-insert-write, held from construction (which waits for
// it) to destruction. It is taken on the file itself (or its folder while there is none) and
// taken again when another game replaced the file meanwhile, so that it is always on the file
// the path names while it is held. `target` is a resolved path (see
// ScoreFileSystem::resolve_link); `files` must outlive the lock. When another program keeps the
// lock for kQuietLockWaitSeconds, `say_waiting` is called once (it may be empty); the wait ends,
// unheld, after kLockWaitSeconds or when the program is asked to end.
class ScoreFileLock {
 public:
  ScoreFileLock(ScoreFileSystem& files, const std::string& target,
                const std::function<void()>& say_waiting = {});
  ~ScoreFileLock();
  ScoreFileLock(const ScoreFileLock&) = delete;
  ScoreFileLock& operator=(const ScoreFileLock&) = delete;

  bool held() const { return lock_ != nullptr; }
  // Why the lock could not be taken (empty while held).
  const std::string& failure() const { return failure_; }

 private:
  ScoreFileSystem& files_;
  std::unique_ptr<ScoreFileSystem::Lock> lock_;  // while held
  std::string failure_;
};

}  // namespace marrowen
