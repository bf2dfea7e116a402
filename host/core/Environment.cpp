#include "host/core/Environment.h"

#include <atomic>

#include "host/core/CallLog.h"

namespace {
std::atomic<ApplicationType> applicationType{0};
std::atomic<LanguageID> primaryLanguage{kLanguage_English};
std::atomic<float> uiTextSize{host::kDefaultUITextSize};
}  // namespace

ApplicationType GetApplicationType() {
    host::RecordCall("GetApplicationType");
    return applicationType.load();
}

LanguageID GetPrimaryLanguageID() {
    host::RecordCall("GetPrimaryLanguageID");
    return primaryLanguage.load();
}

namespace host {
void SetApplicationType(ApplicationType type) { applicationType = type; }
void SetPrimaryLanguageID(LanguageID language) { primaryLanguage = language; }
float UITextSize() { return uiTextSize.load(); }
void SetUITextSize(float size) { uiTextSize = size; }
}  // namespace host
