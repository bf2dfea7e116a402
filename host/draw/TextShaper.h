#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "host/core/HostApi.h"
#include "host/draw/Geometry.h"
#include "host/draw/Inkvane.h"

struct _cairo;

namespace host {

class DibSurface;

// Lays out text with pango in the one way that both measuring and drawing use: no kerning, no
// ligatures, unhinted metrics and unrounded glyph positions. With those, a line's width is the sum
// of its characters' advances, so a width added up from cached advances matches the drawn text.
// On Windows the platform's own engine measures: GDI's text extents on a memory device context,
// with a fallback font for the characters the UI font lacks, and the same fonts draw.
class HOST_API TextShaper {
public:
    // The current host's shared shaper for font; every font and every drawing of that choice uses
    // it, so each character is measured once. UI thread only.
    static std::shared_ptr<const TextShaper> For(const FontChoice& font);

    explicit TextShaper(const FontChoice& font);
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    const FontChoice& Font() const noexcept { return font; }

    // No line the host draws is wider than its largest frame, so of a longer text only its
    // start can ever show: measuring and drawing take the first kShapedPrefix UTF-16 units of
    // a text and stop, and a text of a million characters costs no more than one of this many.
    static constexpr std::size_t kShapedPrefix = 8192;
    // The part of text that is measured and drawn: all of it up to kShapedPrefix units, else
    // that many, one less where a surrogate pair would be split.
    static std::u16string_view ShapedPrefix(std::u16string_view text) noexcept {
        return text.size() <= kShapedPrefix ? text : PrefixOfLong(text);
    }

    // Measuring fills the caches below without a lock: like For, it is for the UI thread.
    // The advance of one character, laid out alone; measured once and then cached. Fallback
    // fonts (CJK and the like) are chosen by fontconfig as they would be when drawing.
    float Advance(char32_t codePoint) const;
    // The width of UTF-16 text on one line: the sum of the advances of its shaped prefix's
    // characters. A lone surrogate counts as the replacement character, which is how it draws.
    float MeasureUTF16(std::u16string_view text) const {
        const std::u16string_view prefix = ShapedPrefix(text);
        const char16_t* p = prefix.data();
        const std::size_t n = prefix.size();
        // The common case, in the caller's own code: every character one the table has
        // measured. The text is added up in one plain pass; an unmeasured character's -1, or a
        // surrogate's, shows in the or of every entry taken, and only then is it added up again
        // with the care it needs. While no advance is wider than kWidestFor32Bits, a shaped
        // prefix's sum fits 32 bits and is added up in them, which lets the pass take several
        // entries at once where it has to widen each to 64 bits otherwise: the sum is the same.
        // The compiler's own steps (plain loads put into lanes) beat the processor's gathers
        // here: a gather of eight or sixteen entries measured slower at every length.
        std::int32_t seen = 0;
        std::int64_t units = 0;
        if (widestUnits <= kWidestFor32Bits) {
            std::uint32_t sum = 0;
            for (std::size_t k = 0; k < n; ++k) {
                const std::int32_t u = tableUnits[p[k]];
                seen |= u;
                sum += static_cast<std::uint32_t>(u);
            }
            units = sum;
        } else {
            for (std::size_t k = 0; k < n; ++k) {
                const std::int32_t u = tableUnits[p[k]];
                seen |= u;
                units += u;
            }
        }
        if (seen < 0) return MeasureCarefully(prefix);
        return static_cast<float>(static_cast<double>(units) / kUnitsPerViewUnit);
    }
    // text's shaped prefix when it fits width; else its longest start that fits with an ellipsis
    // after it (just the ellipsis when nothing more fits). A surrogate pair is never split.
    UString Ellipsize(std::u16string_view text, float width) const;
    // The height of one line of text: the line box that drawn text's origin is the top-left of.
    float LineHeight() const noexcept { return lineHeight; }
    // The logical width of the whole text laid out as one line, as it is drawn.
    float LayoutWidth(std::string_view utf8) const;

    // Draws one line with its line box's top-left at origin, in the cairo context's user space.
    // A text of simple characters only (Latin, common punctuation) is drawn straight from the
    // primary font's glyphs, cached per character, at the positions its layout would give them;
    // any other text is laid out whole. Only builds with cairo have it.
    void Draw(_cairo* cr, std::string_view utf8, PointT<float> origin, Color color) const;
    // Draws one line with its line box's top-left at origin into surface, each view unit scale
    // pixels, touching no pixel outside clip (in pixels). GDI draws the glyphs of the fonts that
    // measure them, each character where the measured advances of those before it put it, so a
    // drawn text is exactly as wide as its measure. Only Windows builds have it.
    void Draw(DibSurface& surface, std::u16string_view text, PointT<float> origin, Color color,
              float scale, const Rect& clip) const;

    // Makes every shaper lay out each text it draws (true), as if no text were simple; false
    // restores the cached glyphs.
    static void DrawThroughLayoutsForTesting(bool on) noexcept;
    // Whether the last Draw drew from cached glyphs rather than through a layout.
    bool LastDrawFromGlyphsForTesting() const noexcept { return lastDrawFromGlyphs; }

private:
    // The platform's text engine: pango, or GDI on Windows.
    struct Engine;

    FontChoice font;
    std::unique_ptr<Engine> engine;
    float lineHeight = 0;
    // Advances in units of 1/1024 of a view unit (pango's), which a glyph's unhinted advance is a
    // whole number of: sums of them are exact in any order. The basic plane sits in a flat
    // table (-1 until measured, and always for surrogates); the other planes in the map.
    static constexpr char32_t kTableSize = 0x10000;
    static constexpr std::int32_t kUnitsPerViewUnit = 1024;
    std::int32_t AdvanceUnits(char32_t codePoint) const;
    std::int32_t MeasureUnits(char32_t codePoint) const;
    // ShapedPrefix of a text longer than kShapedPrefix.
    static std::u16string_view PrefixOfLong(std::u16string_view text) noexcept;
    // MeasureUTF16 of a shaped prefix with characters the table does not give.
    float MeasureCarefully(std::u16string_view prefix) const;

    mutable std::array<std::int32_t, kTableSize> tableUnits;
    // The widest advance in the table, and the widest for which kShapedPrefix of them add up
    // within 32 bits.
    mutable std::int32_t widestUnits = 0;
    static constexpr std::int32_t kWidestFor32Bits =
        static_cast<std::int32_t>(UINT32_MAX / kShapedPrefix);
    mutable std::unordered_map<char32_t, std::int32_t> otherUnits;

    mutable bool lastDrawFromGlyphs = false;
};

// A host's shapers, one for each font, and how they draw.
class HOST_API TextShapers {
public:
    std::shared_ptr<const TextShaper> For(const FontChoice& font);
    bool LayoutsOnly() const noexcept { return layoutsOnly; }
    void SetLayoutsOnly(bool on) noexcept { layoutsOnly = on; }

private:
    struct SpecOrder {
        bool operator()(const FontChoice& a, const FontChoice& b) const;
    };
    std::map<FontChoice, std::shared_ptr<const TextShaper>, SpecOrder> shapers;
    bool layoutsOnly = false;
};

}  // namespace host
