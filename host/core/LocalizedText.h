#pragma once

#include "host/core/HostApi.h"
#include "host/core/UString.h"

namespace host {

// The current host's text for a localiser key, for the host's own texts (the window's title and
// the like); a module asks Localizer::GetString, which is this with the call recorded.
HOST_API UString LocalizedText(const char* key);

}  // namespace host
