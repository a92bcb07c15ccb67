// The high-score file in a browser tab. The file lives in an in-memory folder that mirrors the
// browser's storage for the page's address (IndexedDB): it is loaded when the page starts and
// again once the lock is held, and stored back after every replacement. The lock is the Web
// Locks API's, which serialises games across every tab of the address; tabs cannot share a file
// lock, since the in-memory folder is each tab's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/score_file_system.h"

namespace marrowen {

// Makes `folder` the current directory, kept in the browser's storage with what earlier games
// saved there. Returns why that storage cannot be used; the game still runs, in a folder that
// lasts as long as the page, and says so when it would save.
std::optional<std::string> open_score_storage(const std::string& folder);

class WebScoreFiles : public ScoreFileSystem {
 public:
  // `storage_problem` is what open_score_storage returned.
  explicit WebScoreFiles(std::optional<std::string> storage_problem)
      : storage_problem_(std::move(storage_problem)) {}

  // No links are made in the page's folder.
  std::string resolve_link(const std::string& path) override { return path; }
  ReadResult read_file(const std::string& path, const ByteTaker& take) override;
  // Waits for the lock across the tabs, then loads what another tab saved meanwhile. The wait
  // is the browser's, and not bounded: a tab holds the lock only while it saves.
  LockResult lock(const std::string& path, double seconds) override;
  // The file is loaded again once the lock is held, so the path always names the locked file.
  bool still_names(const Lock& lock, const std::string& path) override;
  void unlock(std::unique_ptr<Lock> lock) override;
  Failure write_temporary(const std::string& path, std::string_view bytes,
                          std::string* temporary) override;
  // Renames in the folder, then stores the folder in the browser's storage.
  Failure replace(const std::string& temporary, const std::string& path) override;
  void remove(const std::string& temporary) override;

 private:
  std::optional<std::string> storage_problem_;
};

}  // namespace marrowen
