#pragma once

#include <atomic>

#include "host/core/HostApi.h"
#include "host/core/UIFont.h"

// The host's environment queries: which edition of the host runs, and its primary UI language.
using ApplicationType = int;
using LanguageID = int;

constexpr LanguageID kLanguage_English = 1;
constexpr LanguageID kLanguage_Japanese = 17;

HOST_API ApplicationType GetApplicationType();
HOST_API LanguageID GetPrimaryLanguageID();

namespace host {

// Set by the host program at start and by tests.
HOST_API void SetApplicationType(ApplicationType type);
HOST_API void SetPrimaryLanguageID(LanguageID language);

// The user's UI text size (kDefaultUITextSize to start with). A size that is not positive leaves
// the drawing supplier no font to make.
HOST_API float UITextSize();
HOST_API void SetUITextSize(float size);

// A host's environment. Atomic, since any thread may ask.
struct Environment {
    std::atomic<ApplicationType> applicationType{0};
    std::atomic<LanguageID> primaryLanguage{kLanguage_English};
    std::atomic<float> uiTextSize{kDefaultUITextSize};
    // The view scale factor: the UI thread's alone, as every node is.
    float viewScaleFactor = 1.0f;
};

}  // namespace host
