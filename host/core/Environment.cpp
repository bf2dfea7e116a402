/*
 * Reads and writes the current host's environment atomics; the two global queries first count as
 * failable module calls, which the functions in namespace host do not.
 */
#include "host/core/Environment.h"

#include "host/core/CallLog.h"
#include "host/core/Host.h"

ApplicationType GetApplicationType() {
    // With no host this returns quietly, and Current() then raises std::logic_error.
    host::RecordCall("GetApplicationType");
    return host::Host::Current().Env().applicationType.load();
}

LanguageID GetPrimaryLanguageID() {
    host::RecordCall("GetPrimaryLanguageID");
    return host::Host::Current().Env().primaryLanguage.load();
}

namespace host {
void SetApplicationType(ApplicationType type) {
    Host::Current().Env().applicationType = type;
}
void SetPrimaryLanguageID(LanguageID language) {
    Host::Current().Env().primaryLanguage = language;
}
// Unrecorded, so reading it never shifts which call FailCall hits.
float UITextSize() {
    return Host::Current().Env().uiTextSize.load();
}
void SetUITextSize(float size) {
    Host::Current().Env().uiTextSize = size;
}
}  // namespace host
