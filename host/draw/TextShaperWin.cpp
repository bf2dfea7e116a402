#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/core/UString.h"
#include "host/draw/ControlPictures.h"
#include "host/draw/DibSurface.h"
#include "host/draw/TextShaper.h"

namespace host {
namespace {

// Fonts are made with an em of this many device units, the design grid of most outline fonts:
// there GDI's whole-unit advances are the font's own, and every size scales them alike.
constexpr LONG kGdiEm = 2048;

// Where the UI font has no glyph for a character (Japanese, for one), the first of these that
// is installed and has it measures it, as fontconfig's fallback does elsewhere. The last are
// what a Linux machine under Wine offers. The symbol fonts draw the control characters'
// pictures.
constexpr const wchar_t* kFallbackFaces[] = {
    L"Yu Gothic UI",       L"Meiryo UI",       L"MS UI Gothic",
    L"Microsoft YaHei UI", L"Malgun Gothic",   L"WenQuanYi Micro Hei",
    L"Noto Sans CJK JP",   L"Segoe UI Symbol", L"FreeSans",
};

HFONT MakeFont(const wchar_t* face, bool bold, LONG em = kGdiEm) {
    LOGFONTW description{};
    description.lfHeight = -em;  // negative: the em, not the cell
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
    std::wstring primaryFace;
    // The primary font's ascent, in device units of the measuring em: drawn text's baseline.
    LONG ascent = 0;
    // The installed fallback fonts, found at the first character the UI font lacks.
    bool fallbacksFound = false;
    std::vector<HFONT> fallbacks;
    std::vector<std::wstring> fallbackFaces;
    // The fonts that draw, one for each measuring font and pixel em they are drawn at.
    std::map<std::pair<HFONT, LONG>, HFONT> drawingFonts;
    // Where a text's glyphs are drawn, white on black, before they are laid over the surface in
    // its colour; grown as texts need.
    std::unique_ptr<DibSurface> mask;

    ~Engine() {
        if (dc && previous) SelectObject(dc, previous);
        if (dc) DeleteDC(dc);
        for (const auto& [key, font] : drawingFonts) DeleteObject(font);
        for (HFONT font : fallbacks) DeleteObject(font);
        if (primary) DeleteObject(primary);
    }

    HFONT DrawingFont(HFONT measuring, LONG em) {
        HFONT& font = drawingFonts[{measuring, em}];
        if (!font) {
            const auto fallback = std::find(fallbacks.begin(), fallbacks.end(), measuring);
            const std::wstring& face = fallback == fallbacks.end()
                                           ? primaryFace
                                           : fallbackFaces[fallback - fallbacks.begin()];
            font = MakeFont(face.c_str(), bold, em);
        }
        return font;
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
                fallbackFaces.emplace_back(face);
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

TextShaper::TextShaper(const FontChoice& font) : font(font), engine(std::make_unique<Engine>()) {
    tableUnits.fill(-1);
    engine->bold = font.bold;
    engine->dc = CreateCompatibleDC(nullptr);
    if (!engine->dc) throw std::runtime_error("cannot create a device context to measure text");
    SetMapMode(engine->dc, MM_TEXT);
    const UString family = FromUTF8(font.family);
    engine->primaryFace.assign(family.begin(), family.end());
    engine->primary = MakeFont(engine->primaryFace.c_str(), font.bold);
    if (!engine->primary) throw std::runtime_error("cannot create the font " + font.family);
    engine->previous = SelectObject(engine->dc, engine->primary);

    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(engine->dc, &metrics)) {
        throw std::runtime_error("cannot read the metrics of the font " + font.family);
    }
    lineHeight = static_cast<float>(metrics.tmHeight) * font.size / kGdiEm;
    engine->ascent = metrics.tmAscent;
}

TextShaper::~TextShaper() = default;

std::int32_t TextShaper::MeasureUnits(char32_t codePoint) const {
    UString text;
    AppendCodePoint(text, ControlPicture(codePoint));
    const LONG extent = engine->Extent(engine->FontFor(text[0]), text.data(), text.size());
    return static_cast<std::int32_t>(
        std::llround(static_cast<double>(extent) * font.size * kUnitsPerViewUnit / kGdiEm));
}

float TextShaper::LayoutWidth(std::string_view utf8) const {
    const UString text = WithControlPictures(FromUTF8(utf8));
    const LONG extent = engine->Extent(engine->primary, text.data(), text.size());
    return static_cast<float>(static_cast<double>(extent) * font.size / kGdiEm);
}

void TextShaper::Draw(DibSurface& surface, std::u16string_view whole, PointT<float> origin,
                      Color color, float scale, const Rect& clip) const {
    const std::u16string_view text = ShapedPrefix(whole);
    if (text.empty() || scale <= 0) return;
    const double left = static_cast<double>(origin.x) * scale;
    const double top = static_cast<double>(origin.y) * scale;
    // Glyphs may reach a little past their advance and their line box: a few pixels of room.
    constexpr int kRoom = 3;
    const Rect box{
        std::max({clip.left, 0, static_cast<int>(std::floor(left)) - kRoom}),
        std::max({clip.top, 0, static_cast<int>(std::floor(top)) - kRoom}),
        std::min({clip.right, surface.Width(),
                  static_cast<int>(std::ceil(left + MeasureUTF16(text) * scale)) + kRoom}),
        std::min({clip.bottom, surface.Height(),
                  static_cast<int>(std::ceil(top + lineHeight * scale)) + kRoom})};
    if (box.Width() <= 0 || box.Height() <= 0) return;

    if (!engine->mask || engine->mask->Width() < box.Width() ||
        engine->mask->Height() < box.Height()) {
        const int width = std::max(box.Width(), engine->mask ? engine->mask->Width() : 0);
        const int height = std::max(box.Height(), engine->mask ? engine->mask->Height() : 0);
        engine->mask.reset();
        engine->mask = std::make_unique<DibSurface>(width, height);
    }
    DibSurface& mask = *engine->mask;
    HDC dc = mask.DC();
    const RECT maskArea{0, 0, box.Width(), box.Height()};
    FillRect(dc, &maskArea, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HRGN region = CreateRectRgnIndirect(&maskArea);
    SelectClipRgn(dc, region);
    DeleteObject(region);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);

    // Characters are drawn in runs of one font, each at its measured place in whole pixels.
    const LONG em = std::max<LONG>(1, std::lround(static_cast<double>(font.size) * scale));
    const int baseline = static_cast<int>(
        std::lround(top + static_cast<double>(engine->ascent) * font.size * scale / kGdiEm));
    std::vector<wchar_t> run;
    std::vector<INT> advances;
    HFONT runFont = nullptr;
    int runStart = 0;
    const auto flush = [&] {
        if (run.empty()) return;
        HGDIOBJ old = SelectObject(dc, engine->DrawingFont(runFont, em));
        ExtTextOutW(dc, runStart - box.left, baseline - box.top, 0, nullptr, run.data(),
                    static_cast<UINT>(run.size()), advances.data());
        SelectObject(dc, old);
        run.clear();
        advances.clear();
    };
    std::int64_t units = 0;  // the measured advances so far
    const auto place = [&](std::int64_t at) {
        return static_cast<int>(
            std::lround(left + static_cast<double>(at) / kUnitsPerViewUnit * scale));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int x = place(units);
        if (x >= box.right) break;  // the rest is clipped away
        char16_t first = text[i];
        char32_t c = first;
        const bool pair = first >= 0xD800 && first <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair) {
            c = 0x10000 + ((first - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        } else if (first >= 0xD800 && first <= 0xDFFF) {
            // A lone surrogate draws as the replacement character it measures as.
            first = u'\uFFFD';
            c = 0xFFFD;
        } else if (ControlPicture(c) != c) {
            // A control draws as its picture, which it measures as.
            c = ControlPicture(c);
            first = static_cast<char16_t>(c);
        }
        HFONT chosen = engine->FontFor(first);
        if (chosen != runFont) {
            flush();
            runFont = chosen;
            runStart = x;
        }
        units += AdvanceUnits(c);
        run.push_back(static_cast<wchar_t>(first));
        if (pair) {
            run.push_back(static_cast<wchar_t>(text[++i]));
            advances.push_back(place(units) - x);
            advances.push_back(0);
        } else {
            advances.push_back(place(units) - x);
        }
    }
    flush();
    SelectClipRgn(dc, nullptr);
    GdiFlush();

    // The glyphs' grey is how much of each pixel they cover: the colour is laid over the
    // surface by that much, alpha and all.
    const std::uint32_t* coverage = mask.Pixels();
    std::uint32_t* pixels = surface.Pixels();
    for (int y = 0; y < box.Height(); ++y) {
        const std::uint32_t* from = coverage + static_cast<std::size_t>(y) * mask.Width();
        std::uint32_t* to =
            pixels + static_cast<std::size_t>(box.top + y) * surface.Width() + box.left;
        for (int x = 0; x < box.Width(); ++x) {
            const std::uint32_t cover = (from[x] >> 8) & 0xFF;
            if (cover == 0) continue;
            const std::uint32_t keep = 255 - cover;
            const std::uint32_t under = to[x];
            const auto blend = [&](std::uint32_t ink, int shift) {
                const std::uint32_t below = (under >> shift) & 0xFF;
                return ((ink * cover + below * keep + 127) / 255) << shift;
            };
            to[x] = blend(255, 24) | blend(color.r, 16) | blend(color.g, 8) | blend(color.b, 0);
        }
    }
}

}  // namespace host
