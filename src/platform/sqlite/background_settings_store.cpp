#include "platform/sqlite/background_settings_store.h"

#include <system_error>
#include <utility>

#include "platform/core/log.h"

namespace engine {

namespace {

// A build without threads (the browser page, which any static host can serve) commits each
// change in the call that makes it: its normal way, not a fault worth a warning.
constexpr bool kBuiltWithoutThreads =
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    true;
#else
    false;
#endif

}  // namespace

BackgroundSettingsStore::BackgroundSettingsStore(std::unique_ptr<SqliteSettingsStore> file)
    : values_(file->read_all()), file_(std::move(file)) {
  if constexpr (kBuiltWithoutThreads) {
    Log::info("Settings: each change is saved as it is made");
    return;
  }
  try {
    writer_ = std::thread([this] { run(); });
  } catch (const std::system_error& error) {
    // No thread could be started here: every change is committed on the caller's thread, as
    // it happens.
    Log::info(std::string("Settings: written as they change (no writer thread: ") + error.what() +
              ")");
  }
}

BackgroundSettingsStore::~BackgroundSettingsStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();
  // file_ goes now; its own destructor tries once more what failed and says what is lost.
}

void BackgroundSettingsStore::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Changes of an open group wait for it to close, unless a flush asks for them.
    wake_.wait(lock, [&] {
      return stopping_ || (asked_ != done_ && (groups_ == 0 || flush_asked_ > done_));
    });
    if (asked_ == done_ && stopping_) return;
    const uint64_t upto = asked_;
    SqliteSettingsStore::Values batch = std::exchange(handed_, {});
    lock.unlock();
    // An empty batch is a flush: it still retries changes whose write failed before.
    if (batch.empty())
      file_->flush();
    else
      file_->write_all(batch);
    const bool failing = file_->has_unsaved_changes();
    lock.lock();
    done_ = upto;
    failing_ = failing;
    saved_.notify_all();
  }
}

int32_t BackgroundSettingsStore::get_int(std::string_view key, int32_t fallback) const {
  auto it = values_.find(key);
  const int32_t* number = it == values_.end() ? nullptr : std::get_if<int32_t>(&it->second);
  return number ? *number : fallback;
}

std::string BackgroundSettingsStore::get_string(std::string_view key,
                                                std::string_view fallback) const {
  auto it = values_.find(key);
  const std::string* text = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
  return text ? *text : std::string(fallback);
}

bool BackgroundSettingsStore::has_key(std::string_view key) const {
  return values_.contains(key);
}

void BackgroundSettingsStore::set_int(std::string_view key, int32_t value) {
  write(key, value);
}

void BackgroundSettingsStore::set_string(std::string_view key, std::string_view value) {
  write(key, std::string(value));
}

void BackgroundSettingsStore::delete_key(std::string_view key) {
  write(key, SqliteSettingsStore::Absent{});
}

void BackgroundSettingsStore::write(std::string_view key, Value value) {
  auto it = values_.find(key);
  const bool absent = std::holds_alternative<SqliteSettingsStore::Absent>(value);
  // What the game already holds is, or is about to be, in the file: nothing to write.
  if (it == values_.end() ? absent : it->second == value) return;
  if (absent)
    values_.erase(it);
  else if (it == values_.end())
    values_.emplace(std::string(key), value);
  else
    it->second = value;
  if (!writer_.joinable()) {
    file_->write_all({{std::string(key), std::move(value)}});
    return;
  }
  {
    std::lock_guard lock(mutex_);
    handed_.insert_or_assign(std::string(key), std::move(value));
    ++asked_;
  }
  wake_.notify_one();
}

void BackgroundSettingsStore::flush() {
  if (!writer_.joinable()) {
    file_->flush();
    return;
  }
  std::unique_lock lock(mutex_);
  const uint64_t ticket = ++asked_;
  flush_asked_ = ticket;
  wake_.notify_one();
  saved_.wait(lock, [&] { return done_ >= ticket; });
}

void BackgroundSettingsStore::begin_group() {
  if (!writer_.joinable()) {
    file_->begin_group();
    return;
  }
  std::lock_guard lock(mutex_);
  ++groups_;
}

void BackgroundSettingsStore::end_group() {
  if (!writer_.joinable()) {
    file_->end_group();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (groups_ == 0) return;
    --groups_;
  }
  wake_.notify_one();
}

bool BackgroundSettingsStore::has_unsaved_changes() const {
  if (!writer_.joinable()) return file_->has_unsaved_changes();
  std::lock_guard lock(mutex_);
  return asked_ != done_ || failing_;
}

}  // namespace engine
