#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/UString.h"
#include "host/draw/TextShaper.h"

namespace host {
namespace {

// Fonts are made with an em of this many device units, the design grid of most outline fonts:
// there GDI's whole-unit advances are the font's own, and every size scales them alike.
constexpr LONG kGdiEm = 2048;

// Where the UI font has no glyph for a character (Japanese, for one), the first of these that
// is installed and has it measures it, as fontconfig's fallback does elsewhere. The last are
// what a Linux machine under Wine offers.
constexpr const wchar_t* kFallbackFaces[] = {
    L"Yu Gothic UI",  L"Meiryo UI",           L"MS UI Gothic",     L"Microsoft YaHei UI",
    L"Malgun Gothic", L"WenQuanYi Micro Hei", L"Noto Sans CJK JP",
};

HFONT MakeFont(const wchar_t* face, bool bold) {
    LOGFONTW description{};
    description.lfHeight = -kGdiEm;  // negative: the em, not the cell
    description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfOutPrecision = OUT_TT_PRECIS;
    description.lfQuality = ANTIALIASED_QUALITY;
    std::wcsncpy(description.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&description);
}

}  // namespace

// A memory device context and the fonts to measure with: no window and no display are needed.
struct TextShaper::Engine {
    HDC dc = nullptr;
    HFONT primary = nullptr;
    HGDIOBJ previous = nullptr;
    bool bold = false;
    // The installed fallback fonts, found at the first character the UI font lacks.
    bool fallbacksFound = false;
    std::vector<HFONT> fallbacks;

    ~Engine() {
        if (dc && previous) SelectObject(dc, previous);
        if (dc) DeleteDC(dc);
        for (HFONT font : fallbacks) DeleteObject(font);
        if (primary) DeleteObject(primary);
    }

    bool HasGlyph(HFONT font, char16_t unit) const {
        SelectObject(dc, font);
        WORD glyph = 0xFFFF;
        const wchar_t text = static_cast<wchar_t>(unit);
        const bool found =
            GetGlyphIndicesW(dc, &text, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
            glyph != 0xFFFF;
        SelectObject(dc, primary);
        return found;
    }

    void FindFallbacks() {
        fallbacksFound = true;
        for (const wchar_t* face : kFallbackFaces) {
            HFONT font = MakeFont(face, bold);
            if (!font) continue;
            // GDI substitutes a font it does not have; only the face itself is wanted.
            SelectObject(dc, font);
            wchar_t chosen[LF_FACESIZE] = {};
            GetTextFaceW(dc, LF_FACESIZE, chosen);
            SelectObject(dc, primary);
            if (_wcsicmp(chosen, face) == 0) {
                fallbacks.push_back(font);
            } else {
                DeleteObject(font);
            }
        }
    }

    // The font that draws the character whose first UTF-16 unit is unit.
    HFONT FontFor(char16_t unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) return primary;
        if (HasGlyph(primary, unit)) return primary;
        if (!fallbacksFound) FindFallbacks();
        for (HFONT font : fallbacks) {
            if (HasGlyph(font, unit)) return font;
        }
        return primary;
    }

    // The width of UTF-16 text in font, in device units; 0 when GDI cannot measure it.
    LONG Extent(HFONT font, const char16_t* text, std::size_t length) const {
        if (length == 0) return 0;
        SelectObject(dc, font);
        SIZE size{};
        const bool measured = GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text),
                                                    static_cast<int>(length), &size);
        SelectObject(dc, primary);
        return measured ? size.cx : 0;
    }
};

TextShaper::TextShaper(const FontSpec& font) : font(font), engine(std::make_unique<Engine>()) {
    tableUnits.fill(-1);
    engine->bold = font.bold;
    engine->dc = CreateCompatibleDC(nullptr);
    if (!engine->dc) throw std::runtime_error("cannot create a device context to measure text");
    SetMapMode(engine->dc, MM_TEXT);
    const UString family = FromUTF8(font.family);
    const std::wstring face(family.begin(), family.end());
    engine->primary = MakeFont(face.c_str(), font.bold);
    if (!engine->primary) throw std::runtime_error("cannot create the font " + font.family);
    engine->previous = SelectObject(engine->dc, engine->primary);

    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(engine->dc, &metrics)) {
        throw std::runtime_error("cannot read the metrics of the font " + font.family);
    }
    lineHeight = static_cast<float>(metrics.tmHeight) * font.size / kGdiEm;
}

TextShaper::~TextShaper() = default;

std::int32_t TextShaper::MeasureUnits(char32_t codePoint) const {
    UString text;
    AppendCodePoint(text, codePoint);
    const LONG extent = engine->Extent(engine->FontFor(text[0]), text.data(), text.size());
    return static_cast<std::int32_t>(
        std::llround(static_cast<double>(extent) * font.size * kUnitsPerViewUnit / kGdiEm));
}

float TextShaper::LayoutWidth(std::string_view utf8) const {
    const UString text = FromUTF8(utf8);
    const LONG extent = engine->Extent(engine->primary, text.data(), text.size());
    return static_cast<float>(static_cast<double>(extent) * font.size / kGdiEm);
}

}  // namespace host
