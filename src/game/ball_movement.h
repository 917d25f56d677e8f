#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "game/scene_tags.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/world_local.h"

class ColorObjectParent;
class PathRayCasting;

// The player's hand in a level: drags turn the ball's heading, a press shows the predicted
// path, a release fires the ball along it; flies the route, counts the shots the level grants
// and reports when they are used up. Also sets the level up on its first frame.
class BallMovement : public engine::Component {
 public:
  using Points = std::vector<engine::Vec3>;

  // Tag and name of the level's floor.
  static constexpr std::string_view GroundObjectName = scene_tags::Ground;
  static constexpr float MaxHeading = 75;  // degrees either side of straight ahead
  static constexpr float FlightSpeed = 5;  // units per second
  static constexpr float ReachDistance = 0.1f;
  // The drag turns the heading by how far the pointer moved, the same at every frame rate:
  // prevPos - currPos (viewport widths) x rotationSpeed x TurnFrameTime degrees. Scaling by the
  // frame time instead made a 120 Hz screen aim half as fast as a 60 Hz one; a 60th of a second
  // keeps the turn exactly what it always was at 60 frames a second.
  static constexpr float TurnFrameTime = 1.0f / 60;
  static float TurnDegrees(float rotationX, float rotationSpeed) {
    return rotationX * rotationSpeed * TurnFrameTime;
  }

  // One frame of flight along a route, the rule Fly() moves the ball by (the level solver
  // predicts flights with it too): a point within ReachDistance counts as reached, then the
  // ball moves towards the next by at most FlightSpeed x dt. False once the route is done.
  static bool FlightStep(engine::Vec3& position, const Points& route, int& currentPos, float dt);

  // The ball controller of the loaded level.
  static engine::WorldInstance<BallMovement> instance;

  // The plain mesh, hidden at set-up; its material is the paint the targets take on.
  engine::Ref<engine::MeshRenderer> thisMeshRenderer;
  // Child k is the skin of ball index k; rolls while the ball flies.
  engine::Ref<engine::GameObject> ballsContainer;
  bool stopBall = false;
  bool showPath = false;
  // The route being flown; after a shot it is the path's own list.
  std::shared_ptr<Points> destinationPoints = std::make_shared<Points>();
  engine::Ref<PathRayCasting> pathScript;
  int currentPos = 0;
  bool controlUser = true;
  int BallInAlevel = 3;
  int numberofBalls = 0;
  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<engine::GameObject> ground;
  bool invalidInput = false;
  bool watchingAds = false;
  bool pointerOverUI = false;
  float rotationSpeed = 30;  // heading degrees per viewport width of drag, x TurnFrameTime
  float currPos = 0, prevPos = 0;
  float rotationX = 0;
  bool moving = false;

  engine::MeshRenderer* ThisMeshRenderer() const { return thisMeshRenderer.get(); }
  bool ShowPath() const { return showPath; }

  // The extra life: one shot back, the path on, the ball re-centred facing straight ahead.
  void Revive();
  void SetShowPath(bool status);
  void SetStopBall(bool status);
  // One step of the floor cycling: a random floor material, again in 1 s.
  void AnimateGround();

  void on_create() override;
  void on_start() override;
  void on_update() override;
  void on_contact_begin(engine::GameObject& other) override;
  void on_contact_stay(engine::GameObject& other) override;
  void on_contact_end(engine::GameObject& other) override;
  void on_paused_update() override;
  const engine::MethodTable* schedulable_methods() const override;

 private:
  void CreateGlobalVolume();
  void FindGround();
  void SetGroundMaterial(int index);
  void DevelopmentKeys();
  void ReadPointer();
  void Turn();
  void ClampHeading();
  void Shoot();
  void Fly();
  int TargetsLeft() const;

  bool pauseAnnounced = false;
  // The level's target container, found once: with the shots spent it is asked every frame.
  mutable engine::Ref<ColorObjectParent> targetContainer;
};
