#pragma once

namespace host {

// The UI font: its family, and the default of the user's UI text size (the size of the toolkit's
// fonts and of the text its controls draw by default).
inline constexpr const char* kUIFontFamily = "DejaVu Sans";
constexpr float kDefaultUITextSize = 12.0f;

}  // namespace host
