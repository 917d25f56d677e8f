#pragma once

#include "platform/core/component.h"

// A marker that levels may carry on their ball; it has no behaviour of its own.
class LaunchMechanics : public engine::Component {};
