#include "platform/sqlite/embedded_tree_database.h"

#include <algorithm>
#include <iterator>
#include <system_error>

#include "platform/core/log.h"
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
  std::error_code ignored;
  std::filesystem::create_directories(file_.parent_path(), ignored);
  auto post_info = [this](std::string line) { post([line] { Log::info(line); }); };
  auto post_error = [this](std::string line) { post([line] { Log::error(line); }); };
  std::string error;
  store_ = SqliteTreeStore::open(file_, error);
  if (store_) {
    post_info("Leaderboard: using the score table in " + file_.string());
    return;
  }
  // Scores are written again after every completed level, so a damaged table is set aside
  // and a fresh one started.
  const std::filesystem::path aside = file_.string() + ".damaged";
  std::error_code moved;
  std::filesystem::rename(file_, aside, moved);
  if (!moved) {
    post_error("Leaderboard: score table " + file_.string() + " cannot be used (" + error +
               "); moved it to " + aside.string() + " and started a fresh one");
    for (const char* suffix : {"-wal", "-shm"})
      std::filesystem::remove(file_.string() + suffix, ignored);
    store_ = SqliteTreeStore::open(file_, error);
  }
  if (!store_) {
    post_error("Leaderboard: score table " + file_.string() + " cannot be used (" + error + ")");
    status_ = DependencyStatus::Damaged;
  }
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
    if (!store_ || !store_->set_values(writes, error)) {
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
