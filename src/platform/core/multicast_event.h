#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A class-wide event with any number of subscribers. Subscribing returns a token that
// unsubscribes again; subscribers add themselves when enabled and remove themselves when
// disabled.
template <class... Args>
class MulticastEvent {
 public:
  using Callback = std::function<void(Args...)>;
  using Token = uint64_t;  // 0 is never handed out: "not subscribed"

  Token subscribe(Callback callback) {
    const Token token = next_token_++;
    subscribers_.push_back({token, std::move(callback)});
    return token;
  }
  void unsubscribe(Token token) {
    std::erase_if(subscribers_, [token](const auto& s) { return s.first == token; });
  }
  bool has_subscribers() const { return !subscribers_.empty(); }

  // Calls every subscriber in the order they subscribed. A subscriber may subscribe or
  // unsubscribe others while it runs: those removed meanwhile are not called, those added
  // are called from the next raise on.
  void raise(Args... args) const {
    const auto snapshot = subscribers_;
    for (const auto& [token, callback] : snapshot)
      if (subscribed(token)) callback(args...);
  }

 private:
  bool subscribed(Token token) const {
    return std::any_of(subscribers_.begin(), subscribers_.end(),
                       [token](const auto& s) { return s.first == token; });
  }

  std::vector<std::pair<Token, Callback>> subscribers_;
  Token next_token_ = 1;
};

}  // namespace engine
