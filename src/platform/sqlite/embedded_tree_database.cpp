#include "platform/sqlite/embedded_tree_database.h"

#include <algorithm>
#include <iterator>
#include <system_error>

#include "platform/core/log.h"
#include "platform/sqlite/sqlite_files.h"
#include "platform/sqlite/sqlite_tree_store.h"

namespace engine {

EmbeddedTreeDatabase::EmbeddedTreeDatabase(std::filesystem::path file) : file_(std::move(file)) {
  try {
    worker_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // A platform without threads (a browser page served without them): the frame loop does
    // the file work itself when it collects the answers, which keeps their timing the same.
    open_store();
  }
}

EmbeddedTreeDatabase::~EmbeddedTreeDatabase() {
  if (!worker_.joinable()) {
    work_here();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void EmbeddedTreeDatabase::work_here() {
  std::deque<Queued> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(jobs_);
  }
  if (!batch.empty()) work(batch);
}

void EmbeddedTreeDatabase::ask(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({deliveries_, std::move(job)});
  }
  wake_.notify_one();
}

void EmbeddedTreeDatabase::check_dependencies(StatusCallback done) {
  ask(Check{std::move(done)});
}

void EmbeddedTreeDatabase::set_value(const TreePath& path, int64_t value) {
  ask(Set{path, value});
}

void EmbeddedTreeDatabase::get_value(const TreeQuery& query, ReadCallback done) {
  ask(Get{query, std::move(done)});
}

void EmbeddedTreeDatabase::deliver() {
  // Answers keep their order: those asked in this frame wait, and all after them.
  const uint64_t before = std::max(deliveries_, released_);
  ++deliveries_;
  if (!worker_.joinable()) work_here();
  std::vector<Answer> ready;
  {
    std::lock_guard lock(mutex_);
    auto due = std::find_if(answers_.begin(), answers_.end(),
                            [&](const Answer& a) { return a.asked_at >= before; });
    ready.assign(std::make_move_iterator(answers_.begin()), std::make_move_iterator(due));
    answers_.erase(answers_.begin(), due);
  }
  for (auto& answer : ready) answer.run();
}

void EmbeddedTreeDatabase::release_answers() {
  released_ = deliveries_ + 1;
}

bool EmbeddedTreeDatabase::busy() const {
  std::lock_guard lock(mutex_);
  return busy_ || !jobs_.empty() || !answers_.empty();
}

bool EmbeddedTreeDatabase::wait_for_answers(std::chrono::milliseconds most) {
  if (!worker_.joinable()) work_here();
  std::unique_lock lock(mutex_);
  idle_.wait_for(lock, most, [this] { return jobs_.empty() && !busy_; });
  release_answers();
  return true;
}

void EmbeddedTreeDatabase::wait_until_idle() {
  if (!worker_.joinable()) work_here();
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  release_answers();
}

// The log belongs to the main thread: the worker's lines travel with the answers (these, of
// the opening, as if asked before the first frame).
void EmbeddedTreeDatabase::post(std::function<void()> answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back({0, std::move(answer)});
}

void EmbeddedTreeDatabase::open_store() {
  auto post_info = [this](std::string line) { post([line] { Log::info(line); }); };
  auto post_error = [this](std::string line) { post([line] { Log::error(line); }); };
  const std::string name = "Leaderboard: score table " + file_.string();
  std::error_code error;
  if (!sqlite_files::create_private_folder(file_.parent_path(), error)) {
    post_error(name + " cannot be used: no folder for it (" + error.message() + ")");
    status_ = DependencyStatus::Damaged;
    return;
  }
  // Decided before any connection could fold the log in: one that is not the table's own is
  // kept aside, byte for byte, and the table goes on without it.
  using Check = sqlite_files::LogCheck::Verdict;
  const sqlite_files::LogCheck log = sqlite_files::check_log(file_);
  if (log.verdict == Check::NotItsOwn) {
    auto kept = sqlite_files::keep_log_aside(file_, ".stray-log", error);
    if (!kept) {
      post_error(name + " cannot be used as it is (" + log.reason +
                 ") and its log could not be kept aside (" + error.message() +
                 "); it is left as it is and tried again at the next start");
      status_ = DependencyStatus::Damaged;
      return;
    }
    post_error(name + " cannot be used as it is (" + log.reason + "); kept it and its log as " +
               kept->string() + " and went on without the log");
  } else if (log.verdict == Check::Unreadable) {
    post_error(name + " cannot be used now (" + log.reason +
               "); it is left as it is and tried again at the next start");
    status_ = DependencyStatus::Damaged;
    return;
  }

  std::string why;
  bool damaged = false;
  store_ = SqliteTreeStore::open(file_, why, &damaged);
  if (store_) {
    post_info("Leaderboard: using the score table in " + file_.string());
    return;
  }
  if (damaged) {
    // Scores are written again after every completed level, so a table proven damaged is
    // set aside, under a name never used before, and a fresh one started.
    if (auto moved = sqlite_files::move_aside(file_, ".damaged", error)) {
      std::string fresh_error;
      store_ = SqliteTreeStore::open(file_, fresh_error);
      post_error(name + " is damaged (" + why + "); moved it to " + moved->string() +
                 (store_ ? " and started a fresh one"
                         : " and no fresh one can be started (" + fresh_error + ")"));
      if (!store_) status_ = DependencyStatus::Damaged;
      return;
    }
    post_error(name + " is damaged (" + why + ") and could not be moved aside (" + error.message() +
               ")");
    status_ = DependencyStatus::Damaged;
    return;
  }
  // Sound, but not writable now (read-only, locked by another program, a full disk): read as
  // it is, and opened for writing again when scores come.
  unwritable_ = true;
  std::string read_error;
  store_ = SqliteTreeStore::open_read_only(file_, read_error);
  post_error(name + " cannot be written now (" + why + "); " +
             (store_ ? "reading it as it is, and trying again to write with each score"
                     : "trying again with each score and at the next start"));
}

// Opens the table for writing again after it could not be, once scores come to write.
bool EmbeddedTreeDatabase::writable_again() {
  if (!unwritable_) return store_ != nullptr;
  std::string why;
  bool damaged = false;
  auto store = SqliteTreeStore::open(file_, why, &damaged);
  if (!store) return false;
  store_ = std::move(store);
  unwritable_ = false;
  post([line = "Leaderboard: score table " + file_.string() + " can be written again"] {
    Log::info(line);
  });
  return true;
}

// A write found the table damaged: when a look at every page proves it, it is set aside and a
// fresh one started, into which the writes go again.
bool EmbeddedTreeDatabase::replace_damaged(const std::string& error) {
  store_.reset();
  std::string why;
  bool damaged = false;
  store_ = SqliteTreeStore::open(file_, why, &damaged);
  if (store_ || !damaged) return store_ != nullptr;
  std::error_code moved_error;
  auto moved = sqlite_files::move_aside(file_, ".damaged", moved_error);
  if (moved) store_ = SqliteTreeStore::open(file_, why);
  const std::string line =
      "Leaderboard: score table " + file_.string() + " is damaged (" + error + "); " +
      (moved ? "moved it to " + moved->string() + (store_ ? " and started a fresh one" : "")
             : "it could not be moved aside (" + moved_error.message() + ")");
  post([line] { Log::error(line); });
  return store_ != nullptr;
}

void EmbeddedTreeDatabase::run() {
  open_store();
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) break;  // stopping, and nothing left to do
    std::deque<Queued> batch;
    batch.swap(jobs_);
    busy_ = true;
    lock.unlock();
    work(batch);
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

void EmbeddedTreeDatabase::work(std::deque<Queued>& jobs) {
  std::vector<Answer> answers;
  uint64_t asked_at = 0;
  std::vector<SqliteTreeStore::Write> writes;
  auto flush_writes = [&] {
    if (writes.empty()) return;
    std::string error;
    bool damaged = false;
    if (unwritable_ && !writable_again()) {
      // Told once, when the table was opened: these scores are not kept on this device.
      writes.clear();
      return;
    }
    bool saved = store_ && store_->set_values(writes, error, &damaged);
    if (!saved && damaged && replace_damaged(error)) saved = store_->set_values(writes, error);
    if (!saved) {
      const std::string line = "Leaderboard: " + std::to_string(writes.size()) +
                               " score write(s) lost: " + (store_ ? error : "no score table");
      answers.push_back({asked_at, [line] { Log::error(line); }});
    }
    writes.clear();
  };
  for (Queued& queued : jobs) {
    Job& job = queued.job;
    asked_at = queued.asked_at;
    if (auto* set = std::get_if<Set>(&job)) {
      writes.push_back({std::move(set->path), set->value});
      continue;
    }
    flush_writes();  // a later read sees every earlier write
    if (auto* check = std::get_if<Check>(&job)) {
      answers.push_back(
          {asked_at, [done = std::move(check->done), status = status_] { done(status); }});
    } else if (auto* get = std::get_if<Get>(&job)) {
      std::string error;
      auto value = store_ ? store_->get(get->query, error) : std::nullopt;
      const std::string key = get->query.path.empty() ? std::string() : get->query.path.back();
      answers.push_back({asked_at, [done = std::move(get->done), ok = value.has_value(), key,
                                    value = value ? std::move(*value) : nlohmann::ordered_json()] {
                           done(ok, DataSnapshot(key, value));
                         }});
    }
  }
  flush_writes();
  std::lock_guard lock(mutex_);
  for (auto& answer : answers) answers_.push_back(std::move(answer));
}

}  // namespace engine
