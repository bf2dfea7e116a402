#include <windows.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "host/core/UString.h"
#include "host/draw/TextShaper.h"

namespace host {
namespace {

// GDI measures in whole device units; a font this many times the size gives advances to 1/64 of
// a view unit, which is a whole number of the shaper's units.
constexpr int kGdiScale = 64;

}  // namespace

// A memory device context with the font selected: no window and no display are needed.
struct TextShaper::Engine {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;

    ~Engine() {
        if (dc && previous) SelectObject(dc, previous);
        if (dc) DeleteDC(dc);
        if (font) DeleteObject(font);
    }

    // The width of UTF-16 text in device units; 0 when GDI cannot measure it.
    LONG Extent(const char16_t* text, std::size_t length) const {
        SIZE size{};
        if (length == 0) return 0;
        if (!GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text),
                                   static_cast<int>(length), &size)) {
            return 0;
        }
        return size.cx;
    }
};

TextShaper::TextShaper(const FontSpec& font) : font(font), engine(std::make_unique<Engine>()) {
    static_assert(kUnitsPerViewUnit % kGdiScale == 0);
    tableUnits.fill(-1);
    engine->dc = CreateCompatibleDC(nullptr);
    if (!engine->dc) throw std::runtime_error("cannot create a device context to measure text");
    SetMapMode(engine->dc, MM_TEXT);

    LOGFONTW description{};
    // A negative height is the em size, as the font size is everywhere else in the host.
    description.lfHeight = -static_cast<LONG>(std::lround(font.size * kGdiScale));
    description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfOutPrecision = OUT_TT_PRECIS;
    description.lfQuality = ANTIALIASED_QUALITY;
    const UString family = FromUTF8(font.family);
    family.copy(reinterpret_cast<char16_t*>(description.lfFaceName),
                std::min<std::size_t>(family.size(), LF_FACESIZE - 1));
    engine->font = CreateFontIndirectW(&description);
    if (!engine->font) throw std::runtime_error("cannot create the font " + font.family);
    engine->previous = SelectObject(engine->dc, engine->font);

    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(engine->dc, &metrics)) {
        throw std::runtime_error("cannot read the metrics of the font " + font.family);
    }
    lineHeight = static_cast<float>(metrics.tmHeight) / kGdiScale;
}

TextShaper::~TextShaper() = default;

std::int32_t TextShaper::MeasureUnits(char32_t codePoint) const {
    UString text;
    AppendCodePoint(text, codePoint);
    return engine->Extent(text.data(), text.size()) * (kUnitsPerViewUnit / kGdiScale);
}

float TextShaper::LayoutWidth(std::string_view utf8) const {
    const UString text = FromUTF8(utf8);
    return static_cast<float>(engine->Extent(text.data(), text.size())) / kGdiScale;
}

}  // namespace host
