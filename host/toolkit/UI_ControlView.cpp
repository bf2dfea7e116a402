#include "host/toolkit/UI_ControlView.h"

#include "host/core/CallLog.h"

float UI_ControlView::DefaultTextSize() {
    host::RecordCall("UI_ControlView::DefaultTextSize");
    return 12.0f;
}
