#include "platform/ads/ad_answer_queue.h"

#include <algorithm>

namespace engine {

void AdAnswerQueue::push(double due, std::function<void()> answer) {
  answers_.push_back({due, next_order_++, std::move(answer)});
}

void AdAnswerQueue::deliver_due(double now) {
  // Taken out first: whatever the answers queue meanwhile waits for the next delivery.
  std::vector<Answer> due, waiting;
  for (Answer& a : answers_) (a.due <= now ? due : waiting).push_back(std::move(a));
  answers_ = std::move(waiting);
  std::stable_sort(due.begin(), due.end(), [](const Answer& a, const Answer& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Answer& a : due) a.run();
}

}  // namespace engine
