#include "host/draw/TextShaper.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "host/core/Host.h"

// What measuring shares on every platform: one shaper for each font and the advance caches. The
// platform's engine measures a character or a line when the caches do not know it.
namespace host {

bool TextShapers::SpecOrder::operator()(const FontChoice& a, const FontChoice& b) const {
    return std::tie(a.family, a.size, a.bold) < std::tie(b.family, b.size, b.bold);
}

void TextShaper::DrawThroughLayoutsForTesting(bool on) noexcept {
    if (Host* host = Host::Find()) host->Shapers().SetLayoutsOnly(on);
}

std::shared_ptr<const TextShaper> TextShaper::For(const FontChoice& font) {
    return Host::Current().Shapers().For(font);
}

std::shared_ptr<const TextShaper> TextShapers::For(const FontChoice& font) {
    auto& shaper = shapers[font];
    if (!shaper) shaper = std::make_shared<const TextShaper>(font);
    return shaper;
}

float TextShaper::Advance(char32_t codePoint) const {
    return static_cast<float>(AdvanceUnits(codePoint)) / kUnitsPerViewUnit;
}

std::int32_t TextShaper::AdvanceUnits(char32_t codePoint) const {
    // Surrogates stay out of the table, so that the fast loops never take one for a character.
    if (codePoint < kTableSize && (codePoint < 0xD800 || codePoint > 0xDFFF)) {
        std::int32_t& units = tableUnits[codePoint];
        if (units < 0) {
            units = MeasureUnits(codePoint);
            widestUnits = std::max(widestUnits, units);
        }
        return units;
    }
    if (auto it = otherUnits.find(codePoint); it != otherUnits.end()) return it->second;
    const std::int32_t units = MeasureUnits(codePoint);
    otherUnits.emplace(codePoint, units);
    return units;
}

std::u16string_view TextShaper::PrefixOfLong(std::u16string_view text) noexcept {
    const char16_t last = text[kShapedPrefix - 1];
    const bool splitsPair = last >= 0xD800 && last <= 0xDBFF && text[kShapedPrefix] >= 0xDC00 &&
                            text[kShapedPrefix] <= 0xDFFF;
    return text.substr(0, splitsPair ? kShapedPrefix - 1 : kShapedPrefix);
}

UString TextShaper::Ellipsize(std::u16string_view whole, float width) const {
    const std::u16string_view text = ShapedPrefix(whole);
    // Measuring may round a little either way; a text exactly as wide as its box fits.
    constexpr float kTolerance = 0.5f;
    if (MeasureUTF16(text) <= width + kTolerance) return UString(text.begin(), text.end());
    constexpr char16_t kEllipsis = u'\u2026';
    const float room = width + kTolerance - Advance(kEllipsis);
    float used = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        const bool pair = end + 1 < text.size() && text[end] >= 0xD800 && text[end] < 0xDC00 &&
                          text[end + 1] >= 0xDC00 && text[end + 1] < 0xE000;
        const std::size_t length = pair ? 2 : 1;
        const float advance = MeasureUTF16(text.substr(end, length));
        if (used + advance > room) break;
        used += advance;
        end += length;
    }
    UString fitted(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end));
    fitted.push_back(kEllipsis);
    return fitted;
}

float TextShaper::MeasureCarefully(std::u16string_view text) const {
    const char16_t* p = text.data();
    const std::size_t n = text.size();
    std::int64_t units = 0;
    std::size_t i = 0;
    for (; i < n; ++i) {
        const char16_t unit = p[i];
        // The common case first: a character of the table, already measured.
        const std::int32_t known = tableUnits[unit];
        if (known >= 0) {
            units += known;
            continue;
        }
        char32_t c = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 &&
            p[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((unit - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            c = 0xFFFD;
        }
        units += AdvanceUnits(c);
    }
    return static_cast<float>(static_cast<double>(units) / kUnitsPerViewUnit);
}

}  // namespace host
