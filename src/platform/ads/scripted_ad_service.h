#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_answer_queue.h"
#include "platform/ads/ad_service.h"

namespace engine {

// The ad service of tests and the headless demo. Every request is answered `answer_frames`
// frames later, successfully unless a failure has been scripted for it; a full-screen
// placement shows, starts and ends with `completion` at once. Each request is kept in
// `requests` as one readable line:
//   "metadata gdpr.consent=true", "initialize <game id> test" (or "live"), "load <id>",
//   "show <id>", "banner position BottomCenter", "load banner <id>", "show banner <id>".
class ScriptedAdService : public AdService {
 public:
  int answer_frames = 1;
  AdShowCompletion completion = AdShowCompletion::Completed;
  std::vector<std::string> requests;

  // The next `times` requests of that kind fail with this error and message. A banner load
  // that fails gets the message through its error callback.
  void fail_initialization(AdError error, std::string message, int times = 1);
  void fail_load(std::string placement_id, AdError error, std::string message, int times = 1);
  void fail_show(std::string placement_id, AdError error, std::string message, int times = 1);
  // Events of the service's own, answered like requests: the player clicks what a placement
  // shows; the service takes the banner down.
  void click(std::string_view placement_id);
  void hide_banner();

  // Requests whose line starts with `prefix`.
  int requests_starting(std::string_view prefix) const;

  void set_metadata(std::string_view category, std::string_view key,
                    std::string_view value) override;
  void initialize(std::string_view game_id, bool test_mode,
                  AdInitializationListener& listener) override;
  void load(std::string_view placement_id, AdLoadListener& listener) override;
  void show(std::string_view placement_id, AdShowListener& listener) override;
  void set_banner_position(BannerPosition position) override;
  void load_banner(std::string_view placement_id, BannerLoadCallbacks callbacks) override;
  void show_banner(std::string_view placement_id, BannerShowCallbacks callbacks) override;
  void update(World& world) override;

 private:
  struct Failure {
    std::string placement;  // empty for initialisation
    AdError error;
    std::string message;
    int times;
  };
  // The scripted failure for this placement, used up by one.
  const Failure* take(std::vector<Failure>& failures, std::string_view placement_id);
  void answer(std::function<void()> call);

  std::vector<Failure> init_failures_, load_failures_, show_failures_;
  Failure taken_{};
  std::map<std::string, std::function<void()>, std::less<>> clicks_;
  BannerShowCallbacks banner_;
  long frame_ = 0;
  AdAnswerQueue answers_;
};

}  // namespace engine
