/*
 * Turns pointer input into shots and moves the ball. Each frame reads the pointer, then checks the
 * shots, then turns, shoots and flies, in that order. A shot sets stopBall, which blocks aiming
 * and lets Fly follow the route; contact with the start area gives controlUser back and shows the
 * shots left. When the shots are spent and the ball is at rest with targets remaining, the display
 * is told on every frame.
 */
#include "game/ball_movement.h"

#include <algorithm>
#include <string>

#include "flow/main_menu.h"
#include "flow/ui_panels.h"
#include "game/color_object_parent.h"
#include "game/corvaro_settings.h"
#include "game/global_volume_profile.h"
#include "game/path_ray_casting.h"
#include "game/scene_tags.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/animator.h"
#include "platform/render/volume.h"
#include "platform/scene/world.h"
#include "profile/game_settings.h"

engine::WorldInstance<BallMovement> BallMovement::instance;

const engine::MethodTable* BallMovement::schedulable_methods() const {
  static const auto table =
      engine::MethodTable::of<BallMovement>({{"AnimateGround", &BallMovement::AnimateGround}});
  return &table;
}

// --- Creation and level set-up ---

void BallMovement::on_create() {
  instance = this;
  controlUser = true;
  // May find no camera yet; on_start looks again.
  mainCamera = engine::Camera::main(world());
  // A level started on its own has no settings object, and so no post-processing volume.
  if (!GameSettings::gameSettings) CreateGlobalVolume();
}

void BallMovement::CreateGlobalVolume() {
  engine::GameObject& volume = world().create_object("Global Volume");
  volume.add_component<engine::Volume>(GlobalVolumeProfile::Load(world().resources()), true);
}

void BallMovement::on_start() {
  // A fresh empty list keeps Fly idle until the first shot supplies a route.
  destinationPoints = std::make_shared<Points>();
  pathScript = game_object().get_component<PathRayCasting>();
  if (thisMeshRenderer) thisMeshRenderer->set_enabled(false);

  const int ball = GameSettings::CurrentBallIndex();
  // The range check also covers a saved index beyond the skins this level has.
  if (ballsContainer && ball >= 0 && ball < ballsContainer->transform().child_count())
    ballsContainer->transform().child(ball).game_object().set_active(true);
  else
    engine::Log::error("BallMovement: no ball skin " + std::to_string(ball) + " to show");

  if (!mainCamera) mainCamera = engine::Camera::main(world());
  if (mainCamera) {
    mainCamera->post_processing = true;
    mainCamera->anti_aliasing = engine::AntiAliasing::FastApproximate;
  }

  FindGround();
  if (const CorvaroSettings* tuning = CorvaroSettings::corvaroSettings()) {
    const int count = static_cast<int>(tuning->GroundMaterials().size());
    // Levels cycle through the materials. The second modulo keeps a negative number in range: with
    // 4 materials, level 6 gives 2 and -1 gives 3.
    if (count > 0) SetGroundMaterial(((MainMenu::LevelNumber() % count) + count) % count);
  }
}

void BallMovement::FindGround() {
  ground = world().find_with_tag(GroundObjectName);
  if (ground) return;
  // Without a tagged object, the first root whose name contains the ground name is taken; a
  // partial match is enough.
  for (engine::GameObject* root : world().root_objects())
    if (root->name().find(GroundObjectName) != std::string::npos) {
      ground = root;
      return;
    }
}

void BallMovement::SetGroundMaterial(int index) {
  const CorvaroSettings* tuning = CorvaroSettings::corvaroSettings();
  if (!ground || !tuning) return;
  const auto& materials = tuning->GroundMaterials();
  // Callers may pass any index; one outside the list leaves the floor unchanged, which also covers
  // an empty list.
  if (index < 0 || index >= static_cast<int>(materials.size())) return;
  if (auto* renderer = ground->get_component<engine::MeshRenderer>())
    renderer->set_material(materials[index]);
}

void BallMovement::AnimateGround() {
  if (const CorvaroSettings* tuning = CorvaroSettings::corvaroSettings())
    SetGroundMaterial(
        world().random().range(0, static_cast<int>(tuning->GroundMaterials().size())));
  // Schedules itself again, so a single call starts a cycle that goes on.
  invoke("AnimateGround", 1);
}

// --- Frame step ---

void BallMovement::on_update() {
  const engine::Input& input = world().input();
  // Runs before the shots are compared, so a changed count takes effect in the same frame.
  DevelopmentKeys();
  ReadPointer();
  // Only a press and a release read it, and the walk over the interface it takes is the
  // dearest thing in a frame of play: it is asked on those frames alone.
  if (input.pointer_down() || input.pointer_up()) pointerOverUI = GameSettings::PointerOverUI();

  UIPanels* hud = UIPanels::instance.get();
  // Once the shots are spent this branch takes the place of the press handling, so a press can no
  // longer turn the path on.
  if (numberofBalls >= BallInAlevel) {
    showPath = false;
    // Waiting for moving to clear lets the last shot finish its flight before the failure is
    // reported.
    if (hud && !hud->LevelCompleteShowing() && TargetsLeft() > 0 && !moving) hud->LevelFailed();
  } else if (input.pointer_down()) {
    if (pointerOverUI) {
      // Blocks turning for the whole drag, even after the pointer leaves the interface; Shoot or a
      // later valid press clears it.
      invalidInput = true;
    } else if (!stopBall) {
      showPath = true;
      invalidInput = false;
    }
  }

  if (input.pointer_held() && !stopBall && !invalidInput && !watchingAds) Turn();
  // controlUser ties a shot to the start area: Shoot clears it, and contact there sets it again.
  if (input.pointer_up() && !stopBall && !pointerOverUI && numberofBalls < BallInAlevel &&
      controlUser)
    Shoot();
  Fly();
}

void BallMovement::DevelopmentKeys() {
  const engine::Input& input = world().input();
  if (input.key_down(engine::Key::KeypadMinus)) numberofBalls = BallInAlevel - 1;
  if (input.key_down(engine::Key::KeypadPlus)) numberofBalls -= 1;
}

// Development aid: the path step pauses the game on P (PathRayCasting); P again carries on.
void BallMovement::on_paused_update() {
  // This runs repeatedly while paused; the flag keeps the message to one per pause.
  if (!pauseAnnounced) engine::Log::info("game paused for inspection; press P to continue");
  pauseAnnounced = true;
  if (!world().input().key_down(engine::Key::P)) return;
  world().resume();
  pauseAnnounced = false;
}

void BallMovement::ReadPointer() {
  const engine::Input& input = world().input();
  const engine::Vec2 screen = input.pointer_position();
  // Fallback for a level without a camera; the lower bound of 1 avoids dividing by a zero width.
  float viewportX = screen.x / static_cast<float>(std::max(1, world().screen().width));
  if (mainCamera) viewportX = mainCamera->screen_to_viewport(screen).x;

  // Both positions restart at the pointer, so a new drag begins with no turn instead of jumping
  // from where the last one ended.
  if (input.pointer_down() || input.pointer_up()) currPos = prevPos = viewportX;
  if (input.pointer_held()) {
    prevPos = currPos;
    currPos = viewportX;
    rotationX = prevPos - currPos;
  }
}

void BallMovement::Turn() {
  // Dragging right makes rotationX negative: a quarter of the width at speed 30 gives -0.25 x 30 /
  // 60 = -0.125 degrees.
  transform().rotate(engine::kUp, TurnDegrees(rotationX, rotationSpeed));
  ClampHeading();
}

void BallMovement::ClampHeading() {
  const engine::Vec3 euler = transform().euler_angles();
  // Maps angles above 180 to negative ones before the clamp: 300 becomes -60 and stays, where
  // clamping 300 itself would throw the ball to +75.
  const float heading = euler.y > 180 ? euler.y - 360 : euler.y;
  transform().set_euler_angles({euler.x, std::clamp(heading, -MaxHeading, MaxHeading), euler.z});
}

void BallMovement::Shoot() {
  // Fly needs this set, and while it is set there is no turning and no second shot.
  stopBall = true;
  showPath = false;
  // A press that began over the interface still fires, but does not use up a shot.
  if (!invalidInput && !watchingAds) numberofBalls += 1;
  // The route is the path itself, frozen from now on because the path is off.
  if (pathScript) destinationPoints = pathScript->linePositions;
  controlUser = false;
  // Cleared only after the count above has read it, and before Fly, which would otherwise refuse
  // to move the ball.
  invalidInput = false;
}

void BallMovement::Fly() {
  const Points& route = *destinationPoints;
  // The index test comes first in effect: FlightStep reads route[currentPos] without checking it,
  // so an empty or finished route must stop here.
  if (!(currentPos >= 0 && currentPos < static_cast<int>(route.size()) && stopBall &&
        !invalidInput && !watchingAds)) {
    moving = false;
    return;
  }
  engine::Vec3 position = transform().position();
  if (!FlightStep(position, route, currentPos, world().time().delta_time())) {
    moving = false;
    return;
  }
  // FlightStep may have advanced currentPos, so the ball faces the point it is now heading for.
  transform().look_at(route[currentPos], engine::kUp);
  if (ballsContainer) {
    const CorvaroSettings* tuning = CorvaroSettings::corvaroSettings();
    // Per frame, not per second: the skin rolls faster at higher frame rates.
    if (tuning) ballsContainer->transform().rotate(engine::kRight, tuning->BallRotationSpeed());
  }
  transform().set_position(position);
  moving = true;
}

bool BallMovement::FlightStep(engine::Vec3& position, const Points& route, int& currentPos,
                              float dt) {
  // At most one point is passed per call. At 60 frames a second a step is 5 / 60, about 0.083
  // units, which is less than the reach of 0.1.
  if (glm::distance(position, route[currentPos]) < ReachDistance) ++currentPos;
  // Must follow the increment: passing the last point leaves currentPos equal to the size, which
  // is no valid index.
  if (currentPos >= static_cast<int>(route.size())) return false;
  position = engine::move_towards(position, route[currentPos], FlightSpeed * dt);
  return true;
}

int BallMovement::TargetsLeft() const {
  if (!targetContainer) targetContainer = world().find_component<ColorObjectParent>();
  const ColorObjectParent* targets = targetContainer.get();
  // A level without a target container counts as having none left, so it is not reported as
  // failed.
  return targets ? targets->ChildCount() : 0;
}

// --- Contacts ---

void BallMovement::on_contact_begin(engine::GameObject& other) {
  if (!other.compare_tag(scene_tags::Blocks)) return;
  auto* animator = other.get_component<engine::Animator>();
  if (!animator) return;
  animator->play("LeftAndRightsidewallAnim");
  if (other.name() == scene_tags::TopWall) animator->play("topwallanim");
}

void BallMovement::on_contact_stay(engine::GameObject& other) {
  if (!other.compare_tag(scene_tags::Start)) return;
  // Repeated for as long as the contact lasts, so control returns even if something else cleared
  // it, and the shots label keeps up with the count.
  controlUser = true;
  if (UIPanels* hud = UIPanels::instance.get()) hud->ShowBallPositionBallCount();
}

void BallMovement::on_contact_end(engine::GameObject& other) {
  if (!other.compare_tag(scene_tags::Start)) return;
  controlUser = false;
  if (UIPanels* hud = UIPanels::instance.get()) hud->DisableShowBallPositionBallCount();
}

// --- Operations for the HUD and the level's bindings ---

void BallMovement::Revive() {
  // With 3 of 3 used this gives 2, which ends the failure reports and allows another shot.
  numberofBalls -= 1;
  showPath = true;
  engine::Vec3 position = transform().position();
  // Only the sideways position is reset; height and depth stay.
  position.x = 0;
  transform().set_position(position);
  transform().set_euler_angles({0, 0, 0});
}

void BallMovement::SetShowPath(bool status) {
  // While a press is invalid, requests to hide the path are ignored as well as requests to show
  // it.
  if (!invalidInput) showPath = status;
}

void BallMovement::SetStopBall(bool status) {
  stopBall = status;
}
