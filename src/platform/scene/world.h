#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/resources.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/render/debug_lines.h"

namespace engine {

class AdService;
class DebugGui;
class Physics;
class TweenRunner;
class SettingsStore;
class TreeDatabase;
class Scheduler;
class RoutineRunner;

// A recipe that builds a scene object (and its children); copied under a parent by
// World::instantiate. Effect templates and the level template are recipes.
using ObjectTemplate = std::function<GameObject&(World&)>;
using SceneBuilder = std::function<void(World&)>;

// Size of the screen the game draws to, in pixels.
struct Screen {
  int width = 1080;
  int height = 1920;
};

// Owns the scene objects, the scenes and the services, and runs the frames. Class-level game
// values (a stored setting read through a static accessor) reach the world that is running
// them through World::current(): the world whose frame, hook or scene build is under way, set
// for its length and restored after, so worlds can live side by side in one process.
//
// One frame, World::step(dt):
//   1. time advances by dt (at most Time::kMaximumDeltaTime); the ad service delivers the
//      answers that have come due
//   2. on_start for components that became active and enabled since the last frame
//   3. 0..n fixed physics steps of 0.02 s; contact begin/stay/end go to both objects
//   4. on_update of every active and enabled component, then the tree database's answers
//   5. calls scheduled by name that have come due, in due order
//   6. routines whose wait is over
//   7. tweens
//   8. removals asked for during the frame, then a scene load asked for during the frame
//   9. the input's per-frame flags clear
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world running a frame, a hook or a scene build on this thread; outside of those the
  // newest world still alive on this thread; nullptr when there is none.
  static World* current();

  // Makes the world the newest alive on this thread for the scope's length, as if it had been
  // made here: another thread may build it (its scenes, its stores) while its maker does
  // something else, and waits for that thread before touching it again.
  class ThreadUse {
   public:
    explicit ThreadUse(World& world);
    ~ThreadUse();
    ThreadUse(const ThreadUse&) = delete;
    ThreadUse& operator=(const ThreadUse&) = delete;

   private:
    World& world_;
  };

  // --- Objects ---
  GameObject& create_object(std::string name, Transform* parent = nullptr);
  // Builds a copy of the template under parent, keeping the template's local pose.
  GameObject& instantiate(const ObjectTemplate& object_template, Transform* parent = nullptr);
  // Builds a copy of the template under parent at a world pose.
  GameObject& instantiate(const ObjectTemplate& object_template, const Vec3& position,
                          const Quat& rotation, Transform* parent = nullptr);
  // Removes an object with its children, or a component, at the end of this frame.
  void remove(GameObject& object);
  void remove(Component& component);
  // The object (a top-level one) survives scene loads.
  void keep_across_loads(GameObject& object);

  // Searches of the loaded scenes; only objects active in the hierarchy are found.
  GameObject* find_with_tag(std::string_view tag) const;
  GameObject* find(std::string_view name) const;
  // Both keep a list per type asked for, in step with the world's components, so a search
  // looks only at the components of its type, in the order they were added.
  template <class T>
  T* find_component() const {
    for (Component* c : components_of<T>())
      if (!c->removed() && c->game_object().active_in_hierarchy()) return cast<T>(c);
    return nullptr;
  }
  template <class T>
  std::vector<T*> find_components() const {
    std::vector<T*> found;
    for (Component* c : components_of<T>())
      if (!c->removed() && c->game_object().active_in_hierarchy()) found.push_back(cast<T>(c));
    return found;
  }
  // Top-level objects of the active scene in order (those kept across loads are not in it).
  std::vector<GameObject*> root_objects() const;
  // Every top-level object, kept ones included.
  const std::vector<GameObject*>& all_root_objects() const { return roots_; }

  // --- Scenes ---
  void register_scene(int build_index, std::string name, SceneBuilder build);
  // Loads at the end of the current frame (at once when called outside a frame).
  void load_scene(int build_index);
  int active_scene_index() const { return active_scene_; }
  // The registered name of the active scene (the web page reports it to its tests).
  std::string active_scene_name() const;

  // --- Frames ---
  void step(float delta_time);
  // Pauses the game for inspection: until resume(), a frame only runs on_paused_update of the
  // started components and clears the input's per-frame flags. Time, physics, updates,
  // scheduled calls, routines and tweens stand still.
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool paused() const { return paused_; }
  // Development overlay: empties debug_lines(), then on_debug_gui of every active and enabled
  // component, which may ask the overlay's immediate-mode buttons (debug_overlay()) for this
  // pass. The desktop game calls it after each frame, before drawing.
  void debug_gui();
  DebugGui& debug_overlay() { return *debug_overlay_; }

  // --- Services ---
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Screen& screen() { return screen_; }
  Random& random() { return random_; }
  Resources& resources() { return resources_; }
  Physics& physics() { return *physics_; }
  TweenRunner& tweens() { return *tweens_; }
  Scheduler& scheduler() { return *scheduler_; }
  RoutineRunner& routines() { return *routines_; }
  const Clock& clock() const { return *clock_; }
  void set_clock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }
  SettingsStore& settings();
  void set_settings(std::unique_ptr<SettingsStore> store);
  DebugLines& debug_lines() { return debug_lines_; }
  Device& device() { return *device_; }
  void set_device(std::unique_ptr<Device> device) { device_ = std::move(device); }
  // The advertising service; by default a scripted one whose answers succeed.
  AdService& ads() { return *ads_; }
  void set_ads(std::unique_ptr<AdService> ads);
  // The score table's tree database; its answers are delivered right after the frame steps.
  // None is configured by default: its dependency check says so.
  TreeDatabase& cloud() { return *cloud_; }
  void set_cloud(std::unique_ptr<TreeDatabase> database);

  // The world's own copy of a class-level value (WorldLocal), made when first asked for;
  // `key` names the value, `T` must be the same at every call with that key.
  template <class T>
  T& class_value(const void* key) {
    std::shared_ptr<void>& slot = class_values_[key];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  void register_component(Component& component);
  // Unlinks the retired components and those of objects being destroyed from every list.
  void unlink_retired();
  // Removes the subtrees of several objects at once.
  void destroy_now(std::vector<GameObject*> roots);

  // The world's components that are a T, in the order they were added: made at the first
  // search for T, then kept in step by register_component and unlink_retired.
  struct TypeList {
    bool (*matches)(const Component*);
    std::vector<Component*> members;
  };
  template <class T>
  const std::vector<Component*>& components_of() const {
    auto [it, made] = by_type_.try_emplace(std::type_index(typeid(T)));
    if (made) {
      it->second.matches = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
      for (Component* c : components_)
        if (it->second.matches(c)) it->second.members.push_back(c);
    }
    return it->second.members;
  }
  template <class T>
  static T* cast(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T*>(c);
    else
      return dynamic_cast<T*>(c);
  }
  void start_pending();
  void step_paused();
  void process_removals();
  void destroy_now(GameObject& object);
  // Disables (if live), marks removed and destroys one component, and drops its timers and
  // routines; unlinking it from the lists is the caller's.
  void retire(Component& c);
  void apply_scene_load();
  void add_root(GameObject& object);
  void remove_root(GameObject& object);

  // While the world is busy (a frame, a hook, a scene being built, a removal), removals and
  // scene loads wait; when it stops being busy outside a frame they happen.
  class BusyScope {
   public:
    // Also makes the world the current one for the scope's length.
    explicit BusyScope(World& world);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    World& world_;
    World* outer_;  // the world that was running before, restored at the end
  };
  bool busy() const { return busy_ > 0; }

  // First, so it goes last: hooks run while the objects are removed still reach them.
  std::unordered_map<const void*, std::shared_ptr<void>> class_values_;
  Time time_;
  Input input_;
  Screen screen_;
  Random random_;
  Resources resources_;
  DebugLines debug_lines_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<TreeDatabase> cloud_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<RoutineRunner> routines_;
  std::unique_ptr<TweenRunner> tweens_;
  std::unique_ptr<AdService> ads_;
  std::unique_ptr<DebugGui> debug_overlay_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;
  mutable std::unordered_map<std::type_index, TypeList> by_type_;
  std::vector<Component*> pending_start_;
  std::vector<Ref<Object>> pending_removal_;
  bool has_component_removals_ = false;

  struct SceneEntry {
    std::string name;
    SceneBuilder build;
  };
  std::map<int, SceneEntry> scenes_;
  int active_scene_ = -1;
  int pending_scene_ = -1;
  int busy_ = 0;
  bool paused_ = false;
  bool tearing_down_ = false;

  std::unique_ptr<Physics> physics_;
};

}  // namespace engine
