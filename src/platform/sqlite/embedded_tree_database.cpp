#include "platform/sqlite/embedded_tree_database.h"

#include <system_error>

#include "platform/core/log.h"
#include "platform/sqlite/sqlite_tree_store.h"

namespace engine {

EmbeddedTreeDatabase::EmbeddedTreeDatabase(std::filesystem::path file)
    : file_(std::move(file)), worker_([this] { run(); }) {}

EmbeddedTreeDatabase::~EmbeddedTreeDatabase() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void EmbeddedTreeDatabase::check_dependencies(StatusCallback done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Check{std::move(done)});
  }
  wake_.notify_one();
}

void EmbeddedTreeDatabase::set_value(const TreePath& path, int64_t value) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Set{path, value});
  }
  wake_.notify_one();
}

void EmbeddedTreeDatabase::get_value(const TreeQuery& query, ReadCallback done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Get{query, std::move(done)});
  }
  wake_.notify_one();
}

void EmbeddedTreeDatabase::deliver() {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(answers_);
  }
  for (auto& answer : ready) answer();
}

bool EmbeddedTreeDatabase::busy() const {
  std::lock_guard lock(mutex_);
  return busy_ || !jobs_.empty() || !answers_.empty();
}

void EmbeddedTreeDatabase::wait_until_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

// The log belongs to the main thread: the worker's lines travel with the answers.
void EmbeddedTreeDatabase::post(std::function<void()> answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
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
    std::deque<Job> batch;
    batch.swap(jobs_);
    busy_ = true;
    lock.unlock();
    work(batch);
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

void EmbeddedTreeDatabase::work(std::deque<Job>& jobs) {
  std::vector<std::function<void()>> answers;
  std::vector<SqliteTreeStore::Write> writes;
  auto flush_writes = [&] {
    if (writes.empty()) return;
    std::string error;
    if (!store_ || !store_->set_values(writes, error)) {
      const std::string line = "Leaderboard: " + std::to_string(writes.size()) +
                               " score write(s) lost: " + (store_ ? error : "no score table");
      answers.push_back([line] { Log::error(line); });
    }
    writes.clear();
  };
  for (Job& job : jobs) {
    if (auto* set = std::get_if<Set>(&job)) {
      writes.push_back({std::move(set->path), set->value});
      continue;
    }
    flush_writes();  // a later read sees every earlier write
    if (auto* check = std::get_if<Check>(&job)) {
      answers.push_back([done = std::move(check->done), status = status_] { done(status); });
    } else if (auto* get = std::get_if<Get>(&job)) {
      std::string error;
      auto value = store_ ? store_->get(get->query, error) : std::nullopt;
      const std::string key = get->query.path.empty() ? std::string() : get->query.path.back();
      answers.push_back([done = std::move(get->done), ok = value.has_value(), key,
                         value = value ? std::move(*value) : nlohmann::ordered_json()] {
        done(ok, DataSnapshot(key, value));
      });
    }
  }
  flush_writes();
  std::lock_guard lock(mutex_);
  for (auto& answer : answers) answers_.push_back(std::move(answer));
}

}  // namespace engine
