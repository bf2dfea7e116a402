#include "host/draw/TextShaper.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "host/core/Host.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#include <immintrin.h>
#endif

// What measuring shares on every platform: one shaper for each font and the advance caches. The
// platform's engine measures a character or a line when the caches do not know it.
namespace host {
namespace {

using Steps = std::size_t (*)(const std::int32_t*, const char16_t*, std::size_t, std::uint32_t&,
                              std::int32_t&) noexcept;

std::size_t NoSteps(const std::int32_t*, const char16_t*, std::size_t, std::uint32_t&,
                    std::int32_t&) noexcept {
    return 0;
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
// Eight entries a gather (not on Windows, whose stack GCC does not align for it). The sum and
// the or stay in the lanes until the end; the last step ends flush with the text, its lanes
// that the steps before took masked off, so no unit is left to a loop of its own. n is 8 or
// more. The lanes wrap as the plain loop's sum does, which is the same sum in any order.
[[gnu::target("avx2")]] __m256i EightUnits(const char16_t* p) noexcept {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

[[gnu::target("avx2")]] std::size_t StepsAvx2(const std::int32_t* table, const char16_t* p,
                                              std::size_t n, std::uint32_t& sum,
                                              std::int32_t& seen) noexcept {
    const auto* entries = reinterpret_cast<const int*>(table);
    __m256i sums = _mm256_setzero_si256();
    __m256i ors = _mm256_setzero_si256();
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i u = _mm256_i32gather_epi32(entries, EightUnits(p + k), 4);
        sums = _mm256_add_epi32(sums, u);
        ors = _mm256_or_si256(ors, u);
    }
    if (k < n) {
        const __m256i taken = _mm256_set1_epi32(static_cast<int>(k + 8 - n));
        const __m256i fresh = _mm256_cmpgt_epi32(_mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8), taken);
        const __m256i u = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), entries,
                                                      EightUnits(p + n - 8), fresh, 4);
        sums = _mm256_add_epi32(sums, u);
        ors = _mm256_or_si256(ors, u);
    }
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    __m128i o = _mm_or_si128(_mm256_castsi256_si128(ors), _mm256_extracti128_si256(ors, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    o = _mm_or_si128(o, _mm_shuffle_epi32(o, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    o = _mm_or_si128(o, _mm_shuffle_epi32(o, 0xB1));
    sum += static_cast<std::uint32_t>(_mm_cvtsi128_si32(s));
    seen |= _mm_cvtsi128_si32(o);
    return n;
}
#endif

Steps FastestSteps() noexcept {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return StepsAvx2;
#endif
    return NoSteps;
}

const Steps sumSteps = FastestSteps();

}  // namespace

std::size_t TextShaper::SumSteps(const char16_t* p, std::size_t n, std::uint32_t& sum,
                                 std::int32_t& seen) const noexcept {
    return sumSteps(tableUnits.data(), p, n, sum, seen);
}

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
