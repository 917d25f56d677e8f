#pragma once
namespace engine {
class TweenRunner {
 public:
  void update(float dt);
};
}  // namespace engine
