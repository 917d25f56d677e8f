/*
 * Runs a world's frames and decides when its objects, components and scenes come and go.
 * Raw-pointer lists (roots, components, lists by type, components waiting to start) sit beside the
 * owning objects_, so whatever is freed is first unlinked from them. Hooks may ask for removals or
 * a scene load while those lists are being walked; BusyScope counts the nesting, and such requests
 * wait until the end of the frame or until the outermost scope closes. The same scope makes the
 * world the one World::current() gives.
 */
#include "platform/scene/world.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "platform/ads/ad_service.h"
#include "platform/ads/scripted_ad_service.h"
#include "platform/cloud/scripted_tree_database.h"
#include "platform/core/log.h"
#include "platform/core/routine_runner.h"
#include "platform/core/scheduler.h"
#include "platform/device/device.h"
#include "platform/physics/physics.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "platform/tween/tween_runner.h"
#include "platform/ui/debug_gui.h"

namespace engine {
namespace {
// The worlds alive on this thread, oldest first, and the one running a frame, a hook or a
// scene build (set by BusyScope for its length).
thread_local std::vector<World*> t_alive;
thread_local World* t_running = nullptr;
}  // namespace

World* World::current() {
  if (t_running) return t_running;
  return t_alive.empty() ? nullptr : t_alive.back();
}

World::ThreadUse::ThreadUse(World& world) : world_(world) {
  t_alive.push_back(&world_);
}

World::ThreadUse::~ThreadUse() {
  // Searched from the newest entry, because a world used on its maker's own thread is listed twice
  // and only this scope's entry may go. The next reverse iterator's base() points at the very
  // element found.
  const auto it = std::find(t_alive.rbegin(), t_alive.rend(), &world_);
  if (it != t_alive.rend()) t_alive.erase(std::next(it).base());
}

World::World()
    : clock_(std::make_unique<SystemClock>()),
      settings_(std::make_unique<MemorySettingsStore>()),
      device_(std::make_unique<HeadlessDevice>()),
      cloud_(std::make_unique<ScriptedTreeDatabase>(DependencyStatus::NotConfigured)),
      scheduler_(std::make_unique<Scheduler>()),
      routines_(std::make_unique<RoutineRunner>()),
      tweens_(std::make_unique<TweenRunner>()),
      ads_(std::make_unique<ScriptedAdService>()),
      debug_overlay_(std::make_unique<DebugGui>(*this)) {
  // Listed before Physics is made, so World::current() can already find this world from there,
  // unless another one is running.
  t_alive.push_back(this);
  physics_ = std::make_unique<Physics>(*this);
}

World::~World() {
  tearing_down_ = true;
  {
    World* outer = std::exchange(t_running, this);  // the last hooks run in this world
    while (!roots_.empty()) destroy_now(*roots_.back());
    objects_.clear();
    // If this world was itself the running one, putting it back would leave a pointer to a
    // destroyed world.
    t_running = outer == this ? nullptr : outer;
  }
  std::erase(t_alive, this);
}

SettingsStore& World::settings() {
  return *settings_;
}
// The old store is destroyed here, so references taken earlier from settings() end with it. The
// new one must not be null, since settings() dereferences it unchecked; set_ads and set_cloud work
// alike.
void World::set_settings(std::unique_ptr<SettingsStore> store) {
  settings_ = std::move(store);
}
void World::set_ads(std::unique_ptr<AdService> ads) {
  ads_ = std::move(ads);
}
void World::set_cloud(std::unique_ptr<TreeDatabase> database) {
  cloud_ = std::move(database);
}

// --- Objects ---

GameObject& World::create_object(std::string name, Transform* parent) {
  BusyScope busy(*this);
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& object = *objects_.back();
  add_root(object);
  if (parent) object.transform().set_parent(parent, false);
  return object;
}

GameObject& World::instantiate(const ObjectTemplate& object_template, Transform* parent) {
  GameObject& object = object_template(*this);
  if (parent) object.transform().set_parent(parent, false);
  return object;
}

GameObject& World::instantiate(const ObjectTemplate& object_template, const Vec3& position,
                               const Quat& rotation, Transform* parent) {
  GameObject& object = object_template(*this);
  // The parent comes before the pose: joining it keeps the local pose, so a world pose set earlier
  // would be shifted by the parent's own.
  if (parent) object.transform().set_parent(parent, false);
  object.transform().set_position(position);
  object.transform().set_rotation(rotation);
  return object;
}

void World::register_component(Component& component) {
  components_.push_back(&component);
  // Only types already searched for have a list; components_of fills a new one from components_,
  // so nothing is missed.
  for (auto& [type, list] : by_type_)
    if (list.matches(&component)) list.members.push_back(&component);
}

void World::unlink_retired() {
  // A component a goodbye hook added to an object on its way out goes with the object.
  auto retired = [](const Component* c) { return c->removed_ || c->owner_->destroying_; };
  std::erase_if(components_, retired);
  std::erase_if(pending_start_, retired);
  for (auto& [type, list] : by_type_) std::erase_if(list.members, retired);
}

void World::remove(GameObject& object) {
  if (object.removal_pending_) return;
  // The flag makes a second request for the same object do nothing.
  object.removal_pending_ = true;
  pending_removal_.push_back(Ref<Object>(&object));
  if (!busy()) process_removals();
}

void World::remove(Component& component) {
  if (component.removed_) return;
  pending_removal_.push_back(Ref<Object>(&component));
  if (!busy()) process_removals();
}

void World::keep_across_loads(GameObject& object) {
  if (object.transform().parent()) {
    Log::error("only top-level objects can be kept across scene loads: " + object.name());
    return;
  }
  object.persistent_ = true;
}

GameObject* World::find_with_tag(std::string_view tag) const {
  // objects_ keeps creation order, so among several matches the oldest active one is found.
  for (const auto& o : objects_)
    if (o->tag_ == tag && o->active_in_hierarchy()) return o.get();
  return nullptr;
}

GameObject* World::find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->name_ == name && o->active_in_hierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::root_objects() const {
  std::vector<GameObject*> roots;
  for (GameObject* r : roots_)
    if (!r->persistent_) roots.push_back(r);
  return roots;
}

void World::add_root(GameObject& object) {
  roots_.push_back(&object);
}
void World::remove_root(GameObject& object) {
  std::erase(roots_, &object);
}

void World::destroy_now(GameObject& object) {
  destroy_now(std::vector<GameObject*>{&object});
}

void World::destroy_now(std::vector<GameObject*> roots) {
  BusyScope busy(*this);
  // Every object of the subtrees says goodbye first, then they all go together, in one pass
  // over the lists however many subtrees there are.
  std::vector<GameObject*> doomed_objects = roots;
  // The list grows while it is walked, parents before children: A with children B and C, and D
  // under B, gives A, B, C, D. Indexing is needed because push_back may move the elements.
  for (size_t i = 0; i < doomed_objects.size(); ++i)
    for (Transform* child : doomed_objects[i]->transform().children())
      doomed_objects.push_back(&child->game_object());
  for (GameObject* o : doomed_objects) {
    o->removal_pending_ = true;
    o->destroying_ = true;
    // Also by index, since a goodbye hook may add a component to this object; the loop then
    // reaches and retires that one too.
    for (size_t i = 0; i < o->components_.size(); ++i)
      if (!o->components_[i]->removed_) retire(*o->components_[i]);
  }
  for (GameObject* root : roots) {
    if (root->transform().parent())
      root->transform().detach_from_parent();
    else
      remove_root(*root);
  }
  // Must come before the objects are freed: the test reads each component and its owner.
  unlink_retired();
  std::unordered_set<const GameObject*> doomed(doomed_objects.begin(), doomed_objects.end());
  std::erase_if(objects_, [&](const auto& o) { return doomed.count(o.get()) != 0; });
}

void World::retire(Component& c) {
  if (c.live_) {
    c.live_ = false;
    c.on_disable();
  }
  // Set between the two hooks, so a removal of this component asked for from on_destroy is
  // ignored.
  c.removed_ = true;
  if (c.created_) c.on_destroy();
  // Dropped after the hooks, so timers and routines that the hooks themselves start go as well.
  scheduler_->cancel(c, {});
  routines_->stop_all(c);
}

World::BusyScope::BusyScope(World& world) : world_(world), outer_(t_running) {
  ++world_.busy_;
  t_running = &world_;
}

World::BusyScope::~BusyScope() {
  if (--world_.busy_ == 0) {
    // Whatever waited for the world to be free happens now, itself inside a busy scope.
    if (!world_.pending_removal_.empty()) world_.process_removals();
    // Tested afresh, because the scope inside process_removals may already have loaded the scene
    // and reset this to -1.
    if (world_.pending_scene_ >= 0) world_.apply_scene_load();
  }
  t_running = outer_;
}

void World::process_removals() {
  BusyScope busy(*this);
  // Removing may ask for more removals (a hook removing another object): loop until done.
  while (!pending_removal_.empty()) {
    std::vector<Ref<Object>> batch;
    // Taken out whole, so that hooks can queue further removals without disturbing the loop over
    // this batch.
    batch.swap(pending_removal_);
    for (Ref<Object>& ref : batch) {
      Object* target = ref.get();
      // An earlier entry of the batch may have taken this one with it, as when a parent and then
      // its child were removed.
      if (!target) continue;
      if (auto* object = dynamic_cast<GameObject*>(target)) {
        destroy_now(*object);
      } else if (auto* c = dynamic_cast<Component*>(target); c && !c->removed_) {
        retire(*c);
        std::erase(components_, c);
        std::erase(pending_start_, c);
        for (auto& [type, list] : by_type_) std::erase(list.members, c);
        auto& owned = c->owner_->components_;
        // This frees the component, so it comes last, after the raw pointers to it are gone.
        std::erase_if(owned, [c](const auto& p) { return p.get() == c; });
      }
    }
  }
}

// --- Scenes ---

void World::register_scene(int build_index, std::string name, SceneBuilder build) {
  scenes_[build_index] = {std::move(name), std::move(build)};
}

void World::load_scene(int build_index) {
  if (!scenes_.count(build_index)) {
    Log::error("no scene with build index " + std::to_string(build_index));
    return;
  }
  // A later request in the same frame replaces an earlier one, so only the last scene asked for is
  // loaded.
  pending_scene_ = build_index;
  if (!busy()) apply_scene_load();
}

std::string World::active_scene_name() const {
  auto it = scenes_.find(active_scene_);
  return it == scenes_.end() ? std::string() : it->second.name;
}

void World::apply_scene_load() {
  BusyScope busy(*this);
  int index = pending_scene_;
  // Cleared before any hook or builder runs, so a load that one of them asks for is kept for later
  // instead of being overwritten here.
  pending_scene_ = -1;
  if (index < 0) return;
  destroy_now(root_objects());
  // Changed only after the old objects have gone: their goodbye hooks still see the old index, the
  // builder sees the new one.
  active_scene_ = index;
  scenes_.at(index).build(*this);
}

// --- Frames ---

void World::start_pending() {
  // The size is read each time round, so components that an on_start adds to the list are started
  // in this same pass.
  for (size_t i = 0; i < pending_start_.size(); ++i) {
    Component* c = pending_start_[i];
    if (c->removed_ || c->started_ || !c->live_) continue;
    c->started_ = true;
    c->on_start();
  }
  // One that went inactive before its first frame (a panel built hidden) waits off the list:
  // it comes back on when it goes live again, so hidden screens cost no frame a look.
  std::erase_if(pending_start_,
                [](Component* c) { return c->started_ || c->removed_ || !c->live_; });
}

void World::step(float delta_time) {
  if (paused_) {
    step_paused();
    return;
  }
  BusyScope frame(*this);
  // A negative step counts as zero, and a long stall is cut to the maximum, which also bounds the
  // physics steps below.
  const float dt = std::clamp(delta_time, 0.0f, Time::kMaximumDeltaTime);
  time_.delta_time_ = dt;
  time_.time_ += dt;
  ++time_.frame_count_;
  ads_->update(*this);

  start_pending();

  time_.fixed_accumulator_ += dt;
  // With 0.05 s gathered and steps of 0.02 s, two steps run and 0.01 s is carried over. The small
  // tolerance keeps rounding from putting off a step that is due.
  while (time_.fixed_accumulator_ >= Time::kFixedDeltaTime - 1e-6) {
    time_.fixed_accumulator_ -= Time::kFixedDeltaTime;
    physics_->fixed_step(Time::kFixedDeltaTime);
  }

  // Components added during the updates lie beyond this count and wait for their on_start next
  // frame.
  const size_t count = components_.size();
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->live_ && c->started_ && !c->removed_) c->on_update();
  }
  cloud_->deliver();

  scheduler_->run_due(time_.time_);
  routines_->resume_due(time_.time_, time_.frame_count_);
  tweens_->update(dt);
  physics_->end_frame();

  // Called outright because the frame's scope is still open; hooks and the scene builder thus run
  // before the input flags clear.
  process_removals();
  if (pending_scene_ >= 0) apply_scene_load();
  input_.end_frame();
}

void World::step_paused() {
  // Removals and scene loads asked for while paused happen when this scope closes, after the input
  // flags have cleared.
  BusyScope frame(*this);
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->live_ && c->started_ && !c->removed_) c->on_paused_update();
  }
  input_.end_frame();
}

void World::debug_gui() {
  BusyScope busy(*this);
  debug_lines_.clear();
  debug_overlay_->begin();
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    // started_ is not asked for here, so on_debug_gui can run before a component's on_start.
    if (c->live_ && !c->removed_) c->on_debug_gui();
  }
  debug_overlay_->end();
}

}  // namespace engine
