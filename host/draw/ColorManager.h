#pragma once

#include "host/core/HostApi.h"
#include "host/draw/Geometry.h"

// The toolkit's colours, by id.
enum ColorID {
    kColor_WindowBackground,
    kColor_Text,
    kColor_DisabledText,
    kColor_Selection,
    kColor_SelectedText,
    kColor_HeaderBackground,
    kColor_ButtonFace,
    kColor_Border,
};

// Resolves colour ids to the colours of the host's one (light) theme, for modules.
class HOST_API ColorManager {
public:
    // An id the theme does not know gives black.
    static Color GetColor(ColorID id);
};
