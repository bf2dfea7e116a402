#include "host/draw/TextShaper.h"

#include <pango/pangocairo.h>

#include <map>
#include <string>
#include <tuple>

namespace host {
namespace {

// Kerning and ligatures make a glyph's advance depend on its neighbours; with them off, adding
// up single-character advances gives the width of the whole line.
constexpr const char* kFontFeatures = "kern 0, liga 0, clig 0";

// One font map for the process, so fontconfig's fallback choices are the same everywhere.
PangoFontMap* SharedFontMap() {
    static PangoFontMap* map = pango_cairo_font_map_new();
    return map;
}

cairo_font_options_t* NewFontOptions() {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    return options;
}

PangoContext* NewContext() {
    PangoContext* context = pango_font_map_create_context(SharedFontMap());
    cairo_font_options_t* options = NewFontOptions();
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

std::string EncodeUTF8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

struct SpecOrder {
    bool operator()(const FontSpec& a, const FontSpec& b) const {
        return std::tie(a.family, a.size, a.bold) < std::tie(b.family, b.size, b.bold);
    }
};

}  // namespace

std::shared_ptr<const TextShaper> TextShaper::For(const FontSpec& font) {
    static std::map<FontSpec, std::shared_ptr<const TextShaper>, SpecOrder> shapers;
    auto& shaper = shapers[font];
    if (!shaper) shaper = std::make_shared<const TextShaper>(font);
    return shaper;
}

struct TextShaper::Pango {
    PangoContext* measuring = nullptr;
    // Kept from one drawing to the next, so that its loaded fonts are too; each drawing updates
    // it to the cairo context's transformation.
    PangoContext* drawing = nullptr;
    PangoFontDescription* description = nullptr;
    PangoAttrList* attributes = nullptr;

    ~Pango() {
        if (attributes) pango_attr_list_unref(attributes);
        if (description) pango_font_description_free(description);
        if (drawing) g_object_unref(drawing);
        if (measuring) g_object_unref(measuring);
    }

    // A single-line layout of text in this font; the caller unrefs it.
    PangoLayout* NewLayout(PangoContext* context, std::string_view utf8) const {
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_set_font_description(layout, description);
        pango_layout_set_attributes(layout, attributes);
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
        return layout;
    }

    static PangoRectangle Logical(PangoLayout* layout) {
        PangoRectangle logical{};
        pango_layout_get_extents(layout, nullptr, &logical);
        return logical;
    }
};

TextShaper::TextShaper(const FontSpec& font) : font(font), pango(std::make_unique<Pango>()) {
    tableUnits.fill(-1);
    pango->measuring = NewContext();
    pango->description = pango_font_description_new();
    pango_font_description_set_family(pango->description, font.family.c_str());
    pango_font_description_set_absolute_size(pango->description, font.size * PANGO_SCALE);
    pango_font_description_set_weight(pango->description,
                                      font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango->attributes = pango_attr_list_new();
    pango_attr_list_insert(pango->attributes, pango_attr_font_features_new(kFontFeatures));

    PangoLayout* empty = pango->NewLayout(pango->measuring, {});
    lineHeight = static_cast<float>(Pango::Logical(empty).height) / PANGO_SCALE;
    g_object_unref(empty);
}

TextShaper::~TextShaper() = default;

float TextShaper::Advance(char32_t codePoint) const {
    return static_cast<float>(AdvanceUnits(codePoint)) / PANGO_SCALE;
}

std::int32_t TextShaper::AdvanceUnits(char32_t codePoint) const {
    // Surrogates stay out of the table, so that the fast loops never take one for a character.
    if (codePoint < kTableSize && (codePoint < 0xD800 || codePoint > 0xDFFF)) {
        std::int32_t& units = tableUnits[codePoint];
        if (units < 0) units = MeasureUnits(codePoint);
        return units;
    }
    if (auto it = otherUnits.find(codePoint); it != otherUnits.end()) return it->second;
    const std::int32_t units = MeasureUnits(codePoint);
    otherUnits.emplace(codePoint, units);
    return units;
}

std::int32_t TextShaper::MeasureUnits(char32_t codePoint) const {
    PangoLayout* layout = pango->NewLayout(pango->measuring, EncodeUTF8(codePoint));
    const int units = Pango::Logical(layout).width;
    g_object_unref(layout);
    return units;
}

std::u16string_view TextShaper::ShapedPrefix(std::u16string_view text) noexcept {
    if (text.size() <= kShapedPrefix) return text;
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

float TextShaper::MeasureUTF16(std::u16string_view whole) const {
    const std::u16string_view text = ShapedPrefix(whole);
    const char16_t* p = text.data();
    const std::size_t n = text.size();
    std::int64_t units = 0;
    std::size_t i = 0;
    // Four at a time while all four are measured characters of the table: the width pass over
    // a large list spends its time here.
    std::int64_t lanes[4] = {};
    for (; i + 4 <= n; i += 4) {
        const std::int32_t ua = tableUnits[p[i]], ub = tableUnits[p[i + 1]],
                           uc = tableUnits[p[i + 2]], ud = tableUnits[p[i + 3]];
        if ((ua | ub | uc | ud) < 0) break;
        lanes[0] += ua;
        lanes[1] += ub;
        lanes[2] += uc;
        lanes[3] += ud;
    }
    units = lanes[0] + lanes[1] + lanes[2] + lanes[3];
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
    return static_cast<float>(static_cast<double>(units) / PANGO_SCALE);
}

float TextShaper::LayoutWidth(std::string_view utf8) const {
    PangoLayout* layout = pango->NewLayout(pango->measuring, utf8);
    const float width = static_cast<float>(Pango::Logical(layout).width) / PANGO_SCALE;
    g_object_unref(layout);
    return width;
}

void TextShaper::Draw(cairo_t* cr, std::string_view utf8, PointT<float> origin, Color color) const {
    // The drawing context picks up the cairo transformation; the options stay those of
    // measuring, so the surface's own hinting preferences do not move the glyphs.
    if (!pango->drawing) pango->drawing = NewContext();
    pango_cairo_update_context(cr, pango->drawing);
    PangoLayout* layout = pango->NewLayout(pango->drawing, utf8);
    cairo_save(cr);
    cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
    cairo_move_to(cr, origin.x, origin.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

}  // namespace host

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps the patterns of the fonts it has matched for the life of the process and
// never frees them; they are not leaks of ours, so the leak checker is told to pass over them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
