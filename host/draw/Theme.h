#pragma once

#include "host/core/HostApi.h"
#include "host/draw/ColorManager.h"
#include "host/draw/Geometry.h"

namespace host {

// The host's one (light) theme: the colour of each id. The host's own drawing reads it here;
// a module asks ColorManager, whose answer is this one with the call recorded.
HOST_API Color ThemeColor(ColorID id) noexcept;

}  // namespace host
