#include "host/core/Environment.h"

#include <atomic>

#include "host/core/CallLog.h"

namespace {
std::atomic<ApplicationType> applicationType{0};
std::atomic<LanguageID> primaryLanguage{kLanguage_English};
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
}  // namespace host
