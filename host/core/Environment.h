#pragma once

#include "host/core/HostApi.h"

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

// The UI font: its family, and the user's UI text size, the size of the toolkit's fonts and of
// the text its controls draw by default. A size that is not positive leaves the drawing
// supplier no font to make.
inline constexpr const char* kUIFontFamily = "DejaVu Sans";
constexpr float kDefaultUITextSize = 12.0f;
HOST_API float UITextSize();
HOST_API void SetUITextSize(float size);

}  // namespace host
