#pragma once

#include "host/core/HostApi.h"
#include "host/core/UString.h"
#include "host/draw/ColorManager.h"
#include "host/draw/Font.h"
#include "host/draw/Inkvane.h"

namespace host {

// Text alignment within a box, as Static::SetTextAlign takes it.
enum class TextAlign { Left, Center, Right };

// Draws text on one line in box, vertically centred and aligned as asked, clipped to the box.
// The controls draw through the context directly: their drawing is the host's, not a module's.
HOST_API void DrawControlText(Inkvane& context, const RectF& box, const UString& text,
                              const FontChoice& font, Color color, TextAlign align);

}  // namespace host
