/*
 * Serves controls their default text size from the host's setting, recording each call.
 */
#include "host/toolkit/UI_ControlView.h"

#include "host/core/CallLog.h"
#include "host/core/Environment.h"

float UI_ControlView::DefaultTextSize() {
    host::RecordCall("UI_ControlView::DefaultTextSize");
    return host::UITextSize();
}
