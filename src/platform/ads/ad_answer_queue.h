#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// Answers of an ad service waiting for their moment (a frame number or a game time).
// Delivery runs them in due order, ties in the order they were queued; an answer queued while
// others are delivered waits for the next delivery, so no answer is ever given inside the
// call that asked for it.
class AdAnswerQueue {
 public:
  void push(double due, std::function<void()> answer);
  // Runs every answer due by `now`; those queued meanwhile wait for the next delivery.
  void deliver_due(double now);
  bool empty() const { return answers_.empty(); }
  size_t size() const { return answers_.size(); }

 private:
  struct Answer {
    double due;
    uint64_t order;
    std::function<void()> run;
  };
  std::vector<Answer> answers_;
  uint64_t next_order_ = 0;
};

}  // namespace engine
