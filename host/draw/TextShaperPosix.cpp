#include <pango/pangocairo.h>

#include <string>

#include "host/draw/TextShaper.h"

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

}  // namespace

struct TextShaper::Engine {
    PangoContext* measuring = nullptr;
    // Kept from one drawing to the next, so that its loaded fonts are too; each drawing updates
    // it to the cairo context's transformation.
    PangoContext* drawing = nullptr;
    PangoFontDescription* description = nullptr;
    PangoAttrList* attributes = nullptr;

    ~Engine() {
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

TextShaper::TextShaper(const FontSpec& font) : font(font), engine(std::make_unique<Engine>()) {
    static_assert(kUnitsPerViewUnit == PANGO_SCALE);
    tableUnits.fill(-1);
    engine->measuring = NewContext();
    engine->description = pango_font_description_new();
    pango_font_description_set_family(engine->description, font.family.c_str());
    pango_font_description_set_absolute_size(engine->description, font.size * PANGO_SCALE);
    pango_font_description_set_weight(engine->description,
                                      font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    engine->attributes = pango_attr_list_new();
    pango_attr_list_insert(engine->attributes, pango_attr_font_features_new(kFontFeatures));

    PangoLayout* empty = engine->NewLayout(engine->measuring, {});
    lineHeight = static_cast<float>(Engine::Logical(empty).height) / PANGO_SCALE;
    g_object_unref(empty);
}

TextShaper::~TextShaper() = default;

std::int32_t TextShaper::MeasureUnits(char32_t codePoint) const {
    PangoLayout* layout = engine->NewLayout(engine->measuring, EncodeUTF8(codePoint));
    const int units = Engine::Logical(layout).width;
    g_object_unref(layout);
    return units;
}

float TextShaper::LayoutWidth(std::string_view utf8) const {
    PangoLayout* layout = engine->NewLayout(engine->measuring, utf8);
    const float width = static_cast<float>(Engine::Logical(layout).width) / PANGO_SCALE;
    g_object_unref(layout);
    return width;
}

void TextShaper::Draw(cairo_t* cr, std::string_view utf8, PointT<float> origin, Color color) const {
    // The drawing context picks up the cairo transformation; the options stay those of
    // measuring, so the surface's own hinting preferences do not move the glyphs.
    if (!engine->drawing) engine->drawing = NewContext();
    pango_cairo_update_context(cr, engine->drawing);
    PangoLayout* layout = engine->NewLayout(engine->drawing, utf8);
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
