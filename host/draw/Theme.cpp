/*
 * Answers each colour lookup from constants in a single switch, keeping no state, so calls need no
 * set-up or lock.
 */
#include "host/draw/Theme.h"

namespace host {

Color ThemeColor(ColorID id) noexcept {
    switch (id) {
        case kColor_WindowBackground:
            return {0xEC, 0xEC, 0xEC};
        case kColor_Text:
            return {0x1E, 0x1E, 0x1E};
        case kColor_DisabledText:
            return {0x8C, 0x8C, 0x8C};
        case kColor_Selection:
            return {0x3B, 0x7D, 0xD8};
        case kColor_SelectedText:
            return {0xFF, 0xFF, 0xFF};
        case kColor_HeaderBackground:
            return {0xDC, 0xDC, 0xDC};
        case kColor_ButtonFace:
            return {0xF6, 0xF6, 0xF6};
        case kColor_Border:
            return {0xA8, 0xA8, 0xA8};
    }
    // An id that matches no case gets all zeros, so the function returns a value whatever it is
    // passed.
    return {0, 0, 0};
}

}  // namespace host
