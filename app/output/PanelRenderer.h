#pragma once

#include <string>

#include "host/draw/Geometry.h"
#include "host/draw/Image.h"
#include "host/ui/MessageBox.h"

class Inkvane;

namespace app {

class HostSession;
class OutputFile;

// Turns the panel's latest paint into pixels, with the last message box shown, if any, drawn
// over it as a modal dialog: the panel dimmed, a caption bar, the text line by line and an OK
// button.
class PanelRenderer {
public:
    // Without withLastBox the panel alone, as a window shows it once its boxes have closed. The
    // panel is laid out in view units and drawn at scale pixels to the unit: the image is the
    // client area's size times scale.
    static host::Image Render(const HostSession& session, bool withLastBox = true,
                              float scale = 1.0f);
    // Renders and writes the PNG to out, which it does not commit.
    static void WritePNG(const HostSession& session, OutputFile& out, bool withLastBox = true,
                         float scale = 1.0f);

    // Adds the dialog for box to context, centred over area; what does not fit is cut off.
    static void DrawMessageBox(Inkvane& context, const Rect& area,
                               const host::MessageBoxRecord& box);
};

}  // namespace app
