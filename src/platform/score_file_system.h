// The system calls behind the high-score file, so that the same read-insert-write runs on every
// platform: each front end hands in its own implementation. The update in score_file.h makes the
// guarantees (every result kept, never half a file, nothing left beside the file) out of these
// few calls; an implementation only has to keep the promise of each call.
//
// Every failure comes back as a Failure (platform/failure.h): the reason in the words of
// std::generic_category(), which the caller puts the file's name in front of. The core calls it
// from the thread that plays the game; a lock is given back on the thread that took it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace marrowen {

class ScoreFileSystem {
 public:
  virtual ~ScoreFileSystem() = default;

  // A lock that lock() took, until unlock() gives it back: each implementation keeps in its own
  // kind of lock what it needs (a descriptor, a mutex's handle).
  class Lock {
   public:
    virtual ~Lock() = default;
  };

  enum class ReadStatus {
    kMissing,         // there is no file of that name
    kFile,            // a file: its bytes were handed over, unless `failure` says why not
    kNotRegularFile,  // a directory, a FIFO, a device or a socket of that name: it was not read
  };
  struct ReadResult {
    ReadStatus status = ReadStatus::kMissing;
    Failure failure;  // something is there, but it could not be read
  };
  // Takes the next piece of a file; returns false when it wants no more.
  using ByteTaker = std::function<bool(std::string_view)>;

  enum class LockStatus {
    kHeld,     // `lock` holds it
    kBusy,     // someone else still held it when the time was up
    kStopped,  // the program was asked to end (a signal) while it waited
  };
  struct LockResult {
    LockStatus status = LockStatus::kBusy;
    std::unique_ptr<Lock> lock;  // with kHeld
    Failure failure;             // it cannot be taken at all (the status is not kHeld then)
  };

  // The file `path` stands for: a symbolic link is followed, through any chain of them, to the
  // file it points to, which need not exist yet. Any other path comes back as it is.
  virtual std::string resolve_link(const std::string& path) = 0;

  // Hands the file at `path` to `take` piece by piece from its start, until the file ends or
  // `take` wants no more, so that a huge file is read in little memory. Never waits for a
  // writer: a FIFO or a device of that name is reported, not read.
  virtual ReadResult read_file(const std::string& path, const ByteTaker& take) = 0;

  // Waits up to `seconds` for the exclusive lock that every game takes before it reads the file.
  // The lock is on the file at `path` itself, or on the folder that holds it when there is no
  // file yet; nothing is created for it. A platform whose waits cannot be bounded may wait
  // longer. Lock and unlock are separate calls so that a platform whose locks are asynchronous
  // can implement them; ScoreFileLock pairs them.
  virtual LockResult lock(const std::string& path, double seconds) = 0;

  // Whether `path` still names what `lock` holds: the same file, or still no file where the
  // folder was locked. It does not when another game replaced the file while this one waited.
  virtual bool still_names(const Lock& lock, const std::string& path) = 0;

  virtual void unlock(std::unique_ptr<Lock> lock) = 0;

  // Writes `bytes` to a new file in the folder of `path`, with the permission bits of the file
  // at `path` (or, when there is none, those a new file gets), and makes it durable. Sets
  // *temporary as soon as the new file has a name, also when writing it then fails: the caller
  // removes it. Called with the lock held, so it may also clear away what killed games left.
  virtual Failure write_temporary(const std::string& path, std::string_view bytes,
                                  std::string* temporary) = 0;

  // Puts `temporary` in the place of `path` in one step, so that every reader sees either the
  // old file or the new one, and makes the replacement durable.
  virtual Failure replace(const std::string& temporary, const std::string& path) = 0;

  // Removes a temporary file that did not replace the score file.
  virtual void remove(const std::string& temporary) = 0;

  // A table kept in place: the shared table of an installed game, which belongs to the system
  // and so is never replaced by a file that a game created. It is rewritten where it is instead,
  // crash-safe through a journal beside it (score_file.h says how); links are not followed.
  // Platforms that keep no such table keep the defaults.
  virtual bool keeps_in_place() const { return false; }

  enum class JournalStatus {
    kNone,   // there is no journal
    kFound,  // `bytes` holds its start, at most the `max_bytes` asked for and one byte more
  };
  struct Journal {
    JournalStatus status = JournalStatus::kNone;
    std::string bytes;
    Failure failure;  // there is one (kFound), but it cannot be read
  };
  // The journal beside the table at `path`.
  virtual Journal read_journal(const std::string& /*path*/, size_t /*max_bytes*/) { return {}; }

  // Writes `bytes` as the journal beside the table at `path`, where none may be yet, and makes
  // it and its name durable, so that it outlives a crash. A journal left half-written by a
  // failure is removed again.
  virtual Failure write_journal(const std::string& /*path*/, std::string_view /*bytes*/) {
    return "this platform keeps no journal";
  }

  // Writes `bytes` over the table at `path` from its start, cuts the file to their length and
  // makes that durable; the file stays the same file, with its owner and permission bits.
  virtual Failure rewrite(const std::string& /*path*/, std::string_view /*bytes*/) {
    return "this platform keeps no table in place";
  }

  // Removes the journal beside the table at `path`, durably.
  virtual Failure remove_journal(const std::string& /*path*/) { return std::nullopt; }
};

}  // namespace marrowen
