/*
 * Lets calls on the score files run with a group that the process otherwise keeps only as its
 * saved group. Startup records that group and drops it from the effective id; from then on a
 * scoped guard raises it for one forwarded call and lowers it again. The recorded group, the
 * set-aside flag and the first failure to raise it are shared by the whole process, so setting
 * aside must come before any guarded call. Choosing files named by the player drops the saved
 * group too, after which guards change nothing.
 */
#include "posix/games_group.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "posix/posix_score_files.h"

namespace marrowen {

namespace {

// The group the program was started with, set aside by set_games_group_aside.
bool group_set_aside = false;
gid_t games_group = 0;

std::string reason(int error) { return std::strerror(error); }

// The effective group back to the player's own; false with errno set when it is not.
bool effective_group_is_own() {
  if (::setegid(::getgid()) != 0) return false;
  // A successful setegid() leaves no meaningful errno, so EPERM is set here for callers that turn
  // errno into text.
  if (::getegid() != ::getgid()) {
    errno = EPERM;
    return false;
  }
  return true;
}

// The group given up again after a call, or the program ended: it must not read a key or write
// the screen with the group.
void give_group_back_or_end() {
  if (effective_group_is_own()) return;
  const std::string text =
      "marrowen: cannot give up the group of the shared high-score table: " + reason(errno) + "\n";
  // Written directly and followed by _exit(), so no destructor, exit handler or stdio flush runs
  // while the group may still be effective.
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  ::_exit(1);
}

// Why the group could not be taken back once, after which no call on the shared table is made
// again, so that nothing is saved in part.
std::optional<std::string> group_lost;

// The group held for the life of one call.
class GroupTaken {
 public:
  // A failure recorded earlier is copied without another system call. With no group set aside
  // there is no failure either, and the guarded call runs under the current ids.
  GroupTaken() {
    if (group_lost) {
      failure_ = group_lost;
    } else if (group_set_aside && ::setegid(games_group) != 0) {
      failure_ = reason(errno);
      group_lost = failure_;
    }
  }
  ~GroupTaken() {
    // After a failed raise the effective group never changed, so there is nothing to lower.
    if (group_set_aside && !failure_) give_group_back_or_end();
  }
  GroupTaken(const GroupTaken&) = delete;
  GroupTaken& operator=(const GroupTaken&) = delete;

  // Why the group could not be taken back, in words a player reads after "cannot ...: ".
  const std::optional<std::string>& failure() const { return failure_; }
  std::string said() const {
    return "the group of the shared high-score table cannot be taken back: " + *failure_;
  }

 private:
  std::optional<std::string> failure_;
};

// The guard is a local declared before the forwarded call, so it is destroyed only after the
// return value has been built, and the whole call runs inside it.
class GamesGroupFiles : public ScoreFileSystem {
 public:
  explicit GamesGroupFiles(std::unique_ptr<ScoreFileSystem> files) : files_(std::move(files)) {}

  std::string resolve_link(const std::string& path) override {
    const GroupTaken group;
    // This call has no way to report a failure, so the path comes back unresolved; the failure is
    // remembered and the next guarded call reports it.
    return group.failure() ? path : files_->resolve_link(path);
  }
  ReadResult read_file(const std::string& path, const ByteTaker& take) override {
    const GroupTaken group;
    // kFile with a failure means present but unreadable; kMissing would pass for a table that does
    // not exist yet.
    if (group.failure()) return {ReadStatus::kFile, group.said()};
    return files_->read_file(path, take);
  }
  LockResult lock(const std::string& path, double seconds) override {
    const GroupTaken group;
    if (group.failure()) return {LockStatus::kBusy, nullptr, group.said()};
    return files_->lock(path, seconds);
  }
  bool still_names(const Lock& lock, const std::string& path) override {
    const GroupTaken group;
    return !group.failure() && files_->still_names(lock, path);
  }
  void unlock(std::unique_ptr<Lock> lock) override {
    files_->unlock(std::move(lock));  // a close: no group needed
  }
  Failure write_temporary(const std::string& path, std::string_view bytes,
                          std::string* temporary) override {
    const GroupTaken group;
    if (group.failure()) return group.said();
    return files_->write_temporary(path, bytes, temporary);
  }
  Failure replace(const std::string& temporary, const std::string& path) override {
    const GroupTaken group;
    if (group.failure()) return group.said();
    return files_->replace(temporary, path);
  }
  void remove(const std::string& temporary) override {
    const GroupTaken group;
    if (!group.failure()) files_->remove(temporary);
  }
  bool keeps_in_place() const override { return files_->keeps_in_place(); }
  Journal read_journal(const std::string& path, size_t max_bytes) override {
    const GroupTaken group;
    // kFound, because kNone would tell the caller that no journal is there.
    if (group.failure()) return {JournalStatus::kFound, {}, group.said()};
    return files_->read_journal(path, max_bytes);
  }
  Failure write_journal(const std::string& path, std::string_view bytes) override {
    const GroupTaken group;
    if (group.failure()) return group.said();
    return files_->write_journal(path, bytes);
  }
  Failure rewrite(const std::string& path, std::string_view bytes) override {
    const GroupTaken group;
    if (group.failure()) return group.said();
    return files_->rewrite(path, bytes);
  }
  Failure remove_journal(const std::string& path) override {
    const GroupTaken group;
    if (group.failure()) return group.said();
    return files_->remove_journal(path);
  }

 private:
  std::unique_ptr<ScoreFileSystem> files_;
};

}  // namespace

std::string shared_table_path() {
#ifdef MARROWEN_SHARED_TABLE
  return MARROWEN_SHARED_TABLE;
#else
  return {};
#endif
}

std::optional<std::string> set_games_group_aside() {
  if (::getegid() == ::getgid()) return std::nullopt;  // not started set-group-id
  // Must be read before the effective group changes. With real 1000 and effective and saved 60,
  // games_group becomes 60 and the ids end as 1000, 1000 and 60; the saved 60 is what permits
  // raising it later.
  games_group = ::getegid();
  group_set_aside = true;
  if (!effective_group_is_own()) {
    return "cannot give up the group of the shared high-score table: " + reason(errno);
  }
  return std::nullopt;
}

std::optional<std::string> give_up_games_group() {
  if (!group_set_aside) return std::nullopt;
  const gid_t own = ::getgid();
#ifdef __linux__
  const bool given_up = ::setresgid(own, own, own) == 0;
#else
  const bool given_up = ::setregid(own, own) == 0;
#endif
  if (!given_up || ::getegid() != own) {
    return "cannot give up the group of the shared high-score table: " + reason(errno);
  }
#ifdef __linux__
  gid_t real = 0;
  gid_t effective = 0;
  gid_t saved = 0;
  // getegid() cannot show the saved id, so it is read back here: one still different from the
  // player's own could be made effective again.
  if (::getresgid(&real, &effective, &saved) != 0 || saved != own) {
    return std::string(
        "cannot give up the group of the shared high-score table: it is still "
        "the saved group");
  }
#endif
  // Cleared only once the checks have passed; later guards then skip setegid(), which would no
  // longer be permitted.
  group_set_aside = false;
  return std::nullopt;
}

std::unique_ptr<ScoreFileSystem> with_games_group(std::unique_ptr<ScoreFileSystem> files) {
  return std::make_unique<GamesGroupFiles>(std::move(files));
}

ScoreFileChoice choose_score_files(bool use_shared, std::function<bool()> asked_to_end) {
  ScoreFileChoice choice;
  const std::string shared = shared_table_path();
  if (use_shared && !shared.empty()) {
    choice.files =
        with_games_group(std::make_unique<PosixScoreFiles>(std::move(asked_to_end), true));
    choice.path = shared;
  } else {
    // A failure here still leaves `files` filled in, so the caller has to look at `failure` first.
    // The shared branch never sets it: trouble with the group shows up there in the individual
    // calls.
    choice.failure = give_up_games_group();
    choice.files = std::make_unique<PosixScoreFiles>(std::move(asked_to_end));
  }
  return choice;
}

}  // namespace marrowen
