#pragma once

#include "platform/core/component.h"

// A marker that levels may carry on their camera; it has no behaviour of its own.
class CameraShake : public engine::Component {};
