/*
 * Plays a database in memory by queueing every request as a function with the frame it is due in.
 * Each deliver() advances the frame count and runs what has come due. Writes change the tree when
 * they run, and ordinary reads look at it when they run, so the delays decide what a read sees.
 */
#include "platform/cloud/scripted_tree_database.h"

#include <algorithm>

#include "platform/cloud/query_order.h"

namespace engine {
namespace {

nlohmann::ordered_json to_ordered(const nlohmann::json& value) {
  // Scalars and arrays are converted through their text; objects are rebuilt member by member, in
  // key order.
  if (!value.is_object()) return nlohmann::ordered_json::parse(value.dump());
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [key, child] : value.items()) out[key] = to_ordered(child);
  return out;
}

}  // namespace

void ScriptedTreeDatabase::later(std::function<void()> run) {
  // A delay of 0 still counts as 1: asked in frame 5, the answer is due in frame 6. The delay is
  // read now, so changing it later leaves queued requests alone.
  pending_.push_back({frame_ + std::max(1, delay_frames), std::move(run)});
}

void ScriptedTreeDatabase::check_dependencies(StatusCallback done) {
  // The status is read on delivery, so a change made while the check waits is what gets reported.
  later([this, done = std::move(done)] { done(status); });
}

void ScriptedTreeDatabase::set_value(const TreePath& path, int64_t value) {
  later([this, path, value] {
    nlohmann::json* node = &tree_;
    for (const std::string& key : path) {
      // A scalar in the way gives place to an object: writing 7 to a/b in {"a":5} leaves
      // {"a":{"b":7}}. An empty path replaces the whole tree.
      if (!node->is_object()) *node = nlohmann::json::object();
      node = &(*node)[key];
    }
    *node = value;
    writes_.push_back({path, value});
  });
}

void ScriptedTreeDatabase::get_value(const TreeQuery& query, ReadCallback done) {
  reads_.push_back(query);
  bool fail = false;
  std::optional<nlohmann::ordered_json> raw;
  // Failure or raw answer is settled when the read is asked, so they go to reads in call order
  // whatever the delays. A failing read leaves the raw answers for later ones.
  if (failing_reads_ > 0) {
    --failing_reads_;
    fail = true;
  } else if (!raw_answers_.empty()) {
    raw = std::move(raw_answers_.front());
    raw_answers_.pop_front();
  }
  later([this, query, fail, raw = std::move(raw), done = std::move(done)] {
    const std::string key = query.path.empty() ? std::string() : query.path.back();
    if (fail) return done(false, DataSnapshot(key, nullptr));
    // A raw answer goes out as it is, without the query's order or limit.
    if (raw) return done(true, DataSnapshot(key, *raw));
    const nlohmann::json* node = &tree_;
    for (const std::string& k : query.path) {
      auto found = node->is_object() ? node->find(k) : node->end();
      if (!node->is_object() || found == node->end()) return done(true, DataSnapshot(key, nullptr));
      node = &*found;
    }
    if (!node->is_object()) return done(true, DataSnapshot(key, to_ordered(*node)));
    done(true, DataSnapshot(key, order_children(to_ordered(*node), query)));
  });
}

void ScriptedTreeDatabase::deliver() {
  ++frame_;
  // Answers run now may ask again; those wait for a later frame.
  std::vector<std::function<void()>> due;
  // Due answers are taken out before any of them runs, because a callback that asks again adds to
  // pending_ and would invalidate the iterator. Those due in the same frame run in the order they
  // were asked.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->due <= frame_) {
      due.push_back(std::move(it->run));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& run : due) run();
}

}  // namespace engine
