/*
 * Hands the call log each colour id asked for, then lets the theme resolve it.
 */
#include "host/draw/ColorManager.h"

#include "host/core/CallLog.h"
#include "host/draw/Theme.h"

Color ColorManager::GetColor(ColorID id) {
    host::RecordCall("ColorManager::GetColor", [&] {
        return host::CallArgs{{"id", std::int64_t{id}}};
    });
    return host::ThemeColor(id);
}
