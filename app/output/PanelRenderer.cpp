/*
 * Turns a session's last paint into an image and, through an OutputFile, into PNG bytes. Render
 * sizes the image from the frame's client area times scale and, when a message box is wanted and
 * one exists, has DrawMessageBox add it to a copy of the paint first. Layout is done in view
 * units, and scale enters only when pixels are made. WritePNG passes the encoder's chunks to the
 * output as they come.
 */
#include "app/output/PanelRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "app/output/OutputFile.h"
#include "app/session/EnvironmentError.h"
#include "app/session/HostSession.h"
#include "host/draw/Inkvane.h"
#include "host/draw/Renderer.h"
#include "host/draw/Theme.h"

namespace app {
namespace {

constexpr float kMargin = 8.0f;
constexpr float kCaptionHeight = 22.0f;
constexpr float kLineHeight = 16.0f;
constexpr float kButtonWidth = 72.0f;
constexpr float kButtonHeight = 22.0f;
constexpr int kDimAlpha = 90;

std::vector<UString> Lines(const UString& text) {
    // Starting with one empty line means that even an empty text gives a list with a back(). The
    // text "a\r\nb\n" gives "a", "b" and an empty third line.
    std::vector<UString> lines(1);
    for (char16_t unit : text) {
        if (unit == u'\n') {
            lines.emplace_back();
        } else if (unit != u'\r') {
            lines.back().push_back(unit);
        }
    }
    return lines;
}

int Pixels(int viewUnits, float scale) {
    // Rounds to the nearest pixel, halves away from zero: 333 units at 1.5 are 499.5, so 500
    // pixels.
    return static_cast<int>(std::lround(static_cast<double>(viewUnits) * scale));
}

}  // namespace

void PanelRenderer::DrawMessageBox(Inkvane& context, const Rect& area,
                                   const host::MessageBoxRecord& box) {
    const RectF whole = ToRectF(area);
    context.FillRect(whole, Color{0, 0, 0}, kDimAlpha);

    std::vector<UString> lines = Lines(box.text);
    // Three quarters of the area, at least 260 units, but no wider than the area less 8: 400 gives
    // 300, while 200 gives 192. The inner min keeps the lower bound from passing the upper one,
    // which std::clamp does not allow.
    const float width = std::clamp(whole.Width() * 0.75f, std::min(260.0f, whole.Width() - 8.0f),
                                   whole.Width() - 8.0f);
    // The three margins lie below the caption, between text and button, and below the button: 22 +
    // 24 + 22 = 68.
    const float chrome = kCaptionHeight + 3 * kMargin + kButtonHeight;
    // An area 300 high has room for (300 - 8 - 68) / 16 = 14 lines. The floor of one keeps a
    // negative quotient out of the unsigned cast and lines.back() valid.
    const auto fitting =
        static_cast<std::size_t>(std::max(1.0f, (whole.Height() - 8.0f - chrome) / kLineHeight));
    if (lines.size() > fitting) {
        lines.resize(fitting);
        // The last line that fits gives up its own text to the ellipsis.
        lines.back().assign(1, u'\u2026');
    }
    const float height =
        std::min(chrome + kLineHeight * static_cast<float>(lines.size()), whole.Height() - 8.0f);
    const float left = whole.left + (whole.Width() - width) / 2;
    const float top = whole.top + (whole.Height() - height) / 2;
    const RectF dialog{left, top, left + width, top + height};

    // Comes after the dimming, which covers the whole area, and must stay paired with the Pop at
    // the end.
    context.Push(0, 0, dialog);
    context.FillRect(dialog, host::ThemeColor(kColor_WindowBackground));
    const RectF caption{left, top, left + width, top + kCaptionHeight};
    context.FillRect(caption, host::ThemeColor(kColor_Selection));
    host::FontChoice bold;
    bold.bold = true;
    context.DrawText(box.caption, {left + kMargin, top + 3}, bold,
                     host::ThemeColor(kColor_SelectedText));

    const host::FontChoice normal;
    float y = top + kCaptionHeight + kMargin;
    for (const UString& line : lines) {
        context.DrawText(line, {left + kMargin, y}, normal, host::ThemeColor(kColor_Text));
        y += kLineHeight;
    }

    // Placed from the bottom right corner. In a dialog of 300 by 292 it spans 220 to 292 across
    // and 262 to 284 down, one margin below fourteen lines that end at 254.
    const RectF button{left + width - kMargin - kButtonWidth,
                       top + height - kMargin - kButtonHeight, left + width - kMargin,
                       top + height - kMargin};
    context.FillRect(button, host::ThemeColor(kColor_ButtonFace));
    context.StrokeRect(button, host::ThemeColor(kColor_Border));
    context.DrawText(u"OK", {button.left + kButtonWidth / 2 - 9, button.top + 3}, normal,
                     host::ThemeColor(kColor_Text));
    // Stroked last, so that the caption and background fills, which reach the same edges, do not
    // cover it.
    context.StrokeRect(dialog, host::ThemeColor(kColor_Border));
    context.Pop();
}

host::Image PanelRenderer::Render(const HostSession& session, bool withLastBox, float scale) {
    const Inkvane& painted = session.LastPaint();
    const Rect client = session.Frame().GetClientRect();
    const auto boxes = host::MessageBoxes();
    const auto render = [&](const Inkvane& context) {
        return host::RenderToImage(context, Pixels(client.Width(), scale),
                                   Pixels(client.Height(), scale), scale);
    };
    if (!withLastBox || boxes.empty()) return render(painted);
    // The box is composed over a copy: the frame's own paint stays as the frame drew it.
    Inkvane composed = painted;
    DrawMessageBox(composed, client, boxes.back());
    return render(composed);
}

void PanelRenderer::WritePNG(const HostSession& session, OutputFile& out, bool withLastBox,
                             float scale) {
    bool written = false;
    try {
        // TryWrite does not throw, so no exception passes through the encoder from this callback.
        written = host::EncodePNG(
            Render(session, withLastBox, scale), [&](const unsigned char* data, std::size_t size) {
                return out.TryWrite(std::string_view(reinterpret_cast<const char*>(data), size));
            });
    } catch (const std::bad_alloc&) {
        // The pixel count grows with the square of scale, so a large scale can exhaust memory.
        // Pixels gives the same size here as in Render.
        const Rect client = session.Frame().GetClientRect();
        throw EnvironmentError(out.Name() + ": cannot make the PNG of " +
                               std::to_string(Pixels(client.Width(), scale)) + "x" +
                               std::to_string(Pixels(client.Height(), scale)) +
                               " pixels: out of memory");
    }
    // A stopped encoding is a failed write, which Write reports with its reason.
    if (!written) out.Write({});
}

}  // namespace app
