/*
 * Plays back scripted ad answers on a frame count instead of a clock. An initialisation, load or
 * full-screen show records its line, looks for a scripted failure through take(), and queues the
 * matching call through answer(); update() advances the frame and delivers what has come due.
 * Listeners are therefore not called from inside the request, and without update() nothing is
 * answered. A failure must be scripted before the request it is meant for, because the outcome is
 * settled when the request is made.
 */
#include "platform/ads/scripted_ad_service.h"

#include <algorithm>

namespace engine {

void ScriptedAdService::fail_initialization(AdError error, std::string message, int times) {
  init_failures_.push_back({"", error, std::move(message), times});
}
void ScriptedAdService::fail_load(std::string placement_id, AdError error, std::string message,
                                  int times) {
  // load() and load_banner() both draw on this list, so the failure goes to whichever asks for the
  // placement first.
  load_failures_.push_back({std::move(placement_id), error, std::move(message), times});
}
void ScriptedAdService::fail_show(std::string placement_id, AdError error, std::string message,
                                  int times) {
  show_failures_.push_back({std::move(placement_id), error, std::move(message), times});
}

const ScriptedAdService::Failure* ScriptedAdService::take(std::vector<Failure>& failures,
                                                          std::string_view placement_id) {
  // The first match wins, so several failures scripted for one placement are used up in the order
  // they were added.
  auto it = std::find_if(failures.begin(), failures.end(),
                         [&](const Failure& f) { return f.placement == placement_id; });
  if (it == failures.end()) return nullptr;
  // Copied out because the erase below destroys the entry. The returned pointer refers to taken_,
  // which the next take() may overwrite, so callers must copy error and message into the calls
  // they queue.
  taken_ = *it;
  // With times = 2 the first request leaves 1 and keeps the entry; the second reaches 0 and
  // removes it.
  if (--it->times <= 0) failures.erase(it);
  return &taken_;
}

void ScriptedAdService::answer(std::function<void()> call) {
  // At least one frame ahead, even when answer_frames is 0 or negative. A request made at frame 5
  // with answer_frames = 3 is due at frame 8.
  answers_.push(static_cast<double>(frame_ + std::max(1, answer_frames)), std::move(call));
}

int ScriptedAdService::requests_starting(std::string_view prefix) const {
  // A plain text match: the prefix "load" counts "load x" and "load banner x" alike.
  return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const auto& r) {
    return std::string_view(r).starts_with(prefix);
  }));
}

void ScriptedAdService::click(std::string_view placement_id) {
  // The handler is copied into the queue and stays registered, so one placement can be clicked
  // several times. A placement without a handler is ignored.
  if (auto it = clicks_.find(placement_id); it != clicks_.end()) answer(it->second);
}

void ScriptedAdService::hide_banner() {
  if (banner_.hidden) answer(banner_.hidden);
}

void ScriptedAdService::set_metadata(std::string_view category, std::string_view key,
                                     std::string_view value) {
  requests.push_back("metadata " + std::string(category) + "." + std::string(key) + "=" +
                     std::string(value));
}

void ScriptedAdService::initialize(std::string_view game_id, bool test_mode,
                                   AdInitializationListener& listener) {
  requests.push_back("initialize " + std::string(game_id) + (test_mode ? " test" : " live"));
  if (const Failure* f = take(init_failures_, "")) {
    answer(listener.while_alive([&listener, error = f->error, message = f->message] {
      listener.OnInitializationFailed(error, message);
    }));
    return;
  }
  answer(listener.while_alive([&listener] { listener.OnInitializationComplete(); }));
}

void ScriptedAdService::load(std::string_view placement_id, AdLoadListener& listener) {
  requests.push_back("load " + std::string(placement_id));
  std::string id(placement_id);
  if (const Failure* f = take(load_failures_, placement_id)) {
    answer(listener.while_alive([&listener, id, error = f->error, message = f->message] {
      listener.OnPlacementFailedToLoad(id, error, message);
    }));
    return;
  }
  answer(listener.while_alive([&listener, id] { listener.OnPlacementLoaded(id); }));
}

void ScriptedAdService::show(std::string_view placement_id, AdShowListener& listener) {
  requests.push_back("show " + std::string(placement_id));
  std::string id(placement_id);
  if (const Failure* f = take(show_failures_, placement_id)) {
    answer(listener.while_alive([&listener, id, error = f->error, message = f->message] {
      listener.OnPlacementShowFailure(id, error, message);
    }));
    return;
  }
  clicks_[id] = listener.while_alive([&listener, id] { listener.OnPlacementShowClick(id); });
  // Start is queued ahead of completion, with both due on the same frame. The value of completion
  // is copied now, so changing it later affects only later shows.
  answer(listener.while_alive([&listener, id] { listener.OnPlacementShowStart(id); }));
  answer(listener.while_alive(
      [&listener, id, state = completion] { listener.OnPlacementShowComplete(id, state); }));
}

void ScriptedAdService::set_banner_position(BannerPosition position) {
  requests.push_back("banner position " + std::string(banner_position_name(position)));
}

void ScriptedAdService::load_banner(std::string_view placement_id, BannerLoadCallbacks callbacks) {
  requests.push_back("load banner " + std::string(placement_id));
  if (const Failure* f = take(load_failures_, placement_id)) {
    if (callbacks.error)
      answer([error = callbacks.error, message = f->message] { error(message); });
    return;
  }
  if (callbacks.loaded) answer(callbacks.loaded);
}

void ScriptedAdService::show_banner(std::string_view placement_id, BannerShowCallbacks callbacks) {
  requests.push_back("show banner " + std::string(placement_id));
  // Kept so that hide_banner() can call the hidden callback of the banner shown last.
  banner_ = std::move(callbacks);
  if (banner_.clicked) clicks_[std::string(placement_id)] = banner_.clicked;
  if (banner_.shown) answer(banner_.shown);
}

void ScriptedAdService::update(World&) {
  ++frame_;
  answers_.deliver_due(static_cast<double>(frame_));
}

}  // namespace engine
