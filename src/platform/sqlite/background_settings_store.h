#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/sqlite/sqlite_settings_store.h"

namespace engine {

// The settings file, with the disk off the caller's thread. Every value is held in memory and
// read from there; a set or delete changes it at once and hands the change to a writer thread,
// which writes everything handed over since its last commit in one synced transaction (group
// commit), typically within a millisecond. So a set never waits on the disk, and a burst of
// sets (the free coins counting up, once a frame) costs one commit, not one per set. The
// changes of an open group (begin_group) are handed over when it closes, as one commit.
//
// flush() is the one call that waits: it returns once every change made before it is in the
// file, so a value counts as saved, and survives a kill, once flush() has returned. The game
// calls it at the moments that must not be lost (a purchase, a finished level, a claim, a name)
// and on the way out; the destructor writes what is left. Where no thread can be started, each
// change is committed in the call that makes it.
class BackgroundSettingsStore final : public SettingsStore {
 public:
  explicit BackgroundSettingsStore(std::unique_ptr<SqliteSettingsStore> file);
  ~BackgroundSettingsStore() override;
  BackgroundSettingsStore(const BackgroundSettingsStore&) = delete;
  BackgroundSettingsStore& operator=(const BackgroundSettingsStore&) = delete;

  int32_t get_int(std::string_view key, int32_t fallback = 0) const override;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const override;
  void set_int(std::string_view key, int32_t value) override;
  void set_string(std::string_view key, std::string_view value) override;
  bool has_key(std::string_view key) const override;
  void delete_key(std::string_view key) override;
  void flush() override;
  void begin_group() override;
  void end_group() override;

  // True while some changes are not in the file yet (not written so far, or their write
  // failed and waits for the next change or flush).
  bool has_unsaved_changes() const;

 private:
  using Value = SqliteSettingsStore::Value;

  void write(std::string_view key, Value value);
  void run();

  // The caller's thread only: the whole of the settings as the game sees them.
  SqliteSettingsStore::Values values_;

  mutable std::mutex mutex_;
  std::condition_variable wake_, saved_;
  SqliteSettingsStore::Values handed_;  // changes the writer has not taken yet
  uint64_t asked_ = 0;                  // changes and flushes asked for so far
  uint64_t done_ = 0;                   // of those, how many the writer has been through
  uint64_t flush_asked_ = 0;            // the ticket of the latest flush
  int groups_ = 0;                      // groups of changes open: the writer waits for them
  bool failing_ = false;                // the writer's last commit failed
  bool stopping_ = false;
  // The writer thread only, once started (the caller's when there is no writer thread).
  std::unique_ptr<SqliteSettingsStore> file_;
  std::thread writer_;
};

}  // namespace engine
