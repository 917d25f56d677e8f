/*
 * Scales the turn by frame time, keeping its speed independent of frame rate.
 */
#include "game/auto_rotate.h"

#include "platform/core/transform.h"
#include "platform/scene/world.h"

void AutoRotate::on_update() {
  Rotate();
}

void AutoRotate::Rotate() {
  transform().rotate(rotationSpeed * world().time().delta_time());
}
