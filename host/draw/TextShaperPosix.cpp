#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/Host.h"
#include "host/core/UString.h"
#include "host/draw/ControlPictures.h"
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

// Pango draws a control character as nothing and ends a text at a NUL: what it is given to
// measure and draw has the controls' pictures in their place. Most texts have none.
struct Drawable {
    explicit Drawable(std::string_view utf8) : text(utf8) {
        for (const char byte : utf8) {
            if (ControlPicture(static_cast<unsigned char>(byte)) !=
                static_cast<unsigned char>(byte)) {
                mapped = WithControlPicturesUTF8(utf8);
                text = mapped;
                break;
            }
        }
    }
    std::string_view text;
    std::string mapped;
};

// The characters whose glyphs may be drawn without laying the text out: printable ASCII, Latin-1
// but its controls and the soft hyphen, the precomposed Latin letters, and the common punctuation
// (dashes, quotes, bullets, the ellipsis) and currency signs. None is a control, a mark, a
// special space, a bidi control or of a script that needs shaping, and none changes its
// neighbours' shapes; the fraction slash, which does, and the two emoji of the punctuation block
// are left out. Each is still laid out alone once before its glyph is trusted.
struct CodeRange {
    char32_t first, last;
};
constexpr CodeRange kSimpleRanges[] = {
    {0x0020, 0x007E}, {0x00A0, 0x00AC}, {0x00AE, 0x024F}, {0x1E00, 0x1EFF}, {0x2010, 0x2027},
    {0x2030, 0x203B}, {0x203D, 0x2043}, {0x2045, 0x2048}, {0x204A, 0x205E}, {0x20A0, 0x20BF},
};

constexpr int CountSimple() {
    int count = 0;
    for (const CodeRange& range : kSimpleRanges) {
        count += static_cast<int>(range.last - range.first + 1);
    }
    return count;
}
constexpr int kSimpleCount = CountSimple();

// The slot of a simple character among all of them, or -1 for any other.
int SimpleSlot(char32_t c) {
    int base = 0;
    for (const CodeRange& range : kSimpleRanges) {
        if (c < range.first) return -1;
        if (c <= range.last) return base + static_cast<int>(c - range.first);
        base += static_cast<int>(range.last - range.first + 1);
    }
    return -1;
}

}  // namespace

struct TextShaper::Engine {
    // A simple character's glyph in the primary font and its advance in pango units, as the
    // character laid out alone gives them; or why there is none yet.
    struct SimpleGlyph {
        static constexpr std::int32_t kUnknown = -1;    // not laid out yet
        static constexpr std::int32_t kNotSimple = -2;  // drawn only through a layout
        std::int32_t glyph = kUnknown;
        std::int32_t width = 0;
    };

    // The primary font as drawing loads it under one transformation and one target's font
    // options (translations aside, which do not change it), with the glyphs of the simple
    // characters met under it so far.
    struct GlyphFont {
        cairo_matrix_t matrix{};
        cairo_font_options_t* targetOptions = nullptr;
        PangoFont* font = nullptr;
        // Null when the font cannot draw its glyphs itself: then every text is laid out.
        cairo_scaled_font_t* scaled = nullptr;
        // The baseline of a line of the primary font's glyphs, in pango units; set by the first
        // simple character, which every other has to agree with.
        int baseline = 0;
        bool baselineKnown = false;
        std::vector<SimpleGlyph> glyphs = std::vector<SimpleGlyph>(kSimpleCount);

        GlyphFont() = default;
        GlyphFont(const GlyphFont&) = delete;
        GlyphFont& operator=(const GlyphFont&) = delete;
        ~GlyphFont() {
            if (scaled) cairo_scaled_font_destroy(scaled);
            if (font) g_object_unref(font);
            if (targetOptions) cairo_font_options_destroy(targetOptions);
        }

        bool Matches(const cairo_matrix_t& m, const cairo_font_options_t* options) const {
            return m.xx == matrix.xx && m.yx == matrix.yx && m.xy == matrix.xy &&
                   m.yy == matrix.yy && cairo_font_options_equal(options, targetOptions);
        }
    };

    PangoContext* measuring = nullptr;
    // Kept from one drawing to the next, so that its loaded fonts are too; each layout drawn
    // updates it to the cairo context's transformation.
    PangoContext* drawing = nullptr;
    PangoFontDescription* description = nullptr;
    PangoAttrList* attributes = nullptr;
    // Few: one for each scale the shaper draws at, normally one.
    static constexpr std::size_t kGlyphFontLimit = 4;
    std::vector<std::unique_ptr<GlyphFont>> glyphFonts;
    cairo_font_options_t* targetOptions = cairo_font_options_create();
    std::vector<cairo_glyph_t> glyphs;

    ~Engine() {
        glyphFonts.clear();
        cairo_font_options_destroy(targetOptions);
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

    // The primary font as a layout drawn into cr now would load it.
    GlyphFont& GlyphFontFor(cairo_t* cr) {
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        cairo_surface_get_font_options(cairo_get_target(cr), targetOptions);
        for (const auto& known : glyphFonts) {
            if (known->Matches(matrix, targetOptions)) return *known;
        }
        if (glyphFonts.size() == kGlyphFontLimit) glyphFonts.erase(glyphFonts.begin());
        auto made = std::make_unique<GlyphFont>();
        made->matrix = matrix;
        made->targetOptions = cairo_font_options_copy(targetOptions);
        pango_cairo_update_context(cr, drawing);
        made->font = pango_context_load_font(drawing, description);
        if (made->font && PANGO_IS_CAIRO_FONT(made->font)) {
            cairo_scaled_font_t* scaled =
                pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(made->font));
            if (scaled && cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
                made->scaled = cairo_scaled_font_reference(scaled);
            }
        }
        glyphFonts.push_back(std::move(made));
        return *glyphFonts.back();
    }

    // Lays c out alone, as drawing into cr would, and keeps its glyph if the layout is one glyph
    // of the primary font with nothing moved: then within any line of simple characters it is
    // the same glyph at the same advance, the shaper's features being off.
    SimpleGlyph Classify(cairo_t* cr, GlyphFont& font, char32_t c) const {
        pango_cairo_update_context(cr, drawing);
        PangoLayout* layout = NewLayout(drawing, EncodeUTF8(c));
        SimpleGlyph simple{SimpleGlyph::kNotSimple, 0};
        const PangoRectangle logical = Logical(layout);
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
        const int baseline = pango_layout_get_baseline(layout);
        if (pango_layout_get_line_count(layout) == 1 && line && line->runs && !line->runs->next &&
            logical.x == 0 && (!font.baselineKnown || baseline == font.baseline)) {
            const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
            const PangoGlyphInfo& glyph = run->glyphs->glyphs[0];
            if (run->glyphs->num_glyphs == 1 && run->item->analysis.font == font.font &&
                run->item->analysis.level % 2 == 0 && glyph.glyph != PANGO_GLYPH_EMPTY &&
                (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && glyph.geometry.x_offset == 0 &&
                glyph.geometry.y_offset == 0 && glyph.geometry.width == logical.width) {
                simple = {static_cast<std::int32_t>(glyph.glyph), glyph.geometry.width};
                font.baseline = baseline;
                font.baselineKnown = true;
            }
        }
        g_object_unref(layout);
        return simple;
    }

    // Draws text from the primary font's glyphs if every character of it is simple, placing
    // them where a layout's renderer would: from the current point that moving to origin
    // leaves, each glyph at the sum of the advances before it, on the line's baseline.
    bool DrawGlyphs(cairo_t* cr, std::string_view utf8, PointT<float> origin) {
        GlyphFont& font = GlyphFontFor(cr);
        if (!font.scaled) return false;
        glyphs.clear();
        std::int64_t units = 0;
        // Text that is not well-formed UTF-8 is left to the layout, which has its own rules for
        // it; a character outside the basic plane is never simple.
        for (std::size_t i = 0; i < utf8.size();) {
            char32_t c = 0;
            const std::size_t length = DecodeUTF8At(utf8, i, c);
            if (length == 0) return false;
            i += length;
            const int slot = SimpleSlot(c);
            if (slot < 0) return false;
            SimpleGlyph& simple = font.glyphs[static_cast<std::size_t>(slot)];
            if (simple.glyph == SimpleGlyph::kUnknown) {
                simple = Classify(cr, font, c);
            }
            if (simple.glyph < 0) return false;
            glyphs.push_back(
                {static_cast<unsigned long>(simple.glyph), static_cast<double>(units), 0});
            units += simple.width;
        }
        cairo_move_to(cr, origin.x, origin.y);
        if (glyphs.empty()) return true;
        // The current point, not origin itself: cairo keeps it in fixed point.
        double x = 0, y = 0;
        cairo_get_current_point(cr, &x, &y);
        const double baseline = y + static_cast<double>(font.baseline) / PANGO_SCALE;
        for (cairo_glyph_t& glyph : glyphs) {
            glyph.x = x + glyph.x / PANGO_SCALE;
            glyph.y = baseline;
        }
        cairo_set_scaled_font(cr, font.scaled);
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
        return true;
    }
};

TextShaper::TextShaper(const FontChoice& font) : font(font), engine(std::make_unique<Engine>()) {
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
    PangoLayout* layout =
        engine->NewLayout(engine->measuring, EncodeUTF8(ControlPicture(codePoint)));
    const int units = Engine::Logical(layout).width;
    g_object_unref(layout);
    return units;
}

float TextShaper::LayoutWidth(std::string_view utf8) const {
    const Drawable drawable(utf8);
    PangoLayout* layout = engine->NewLayout(engine->measuring, drawable.text);
    const float width = static_cast<float>(Engine::Logical(layout).width) / PANGO_SCALE;
    g_object_unref(layout);
    return width;
}

void TextShaper::Draw(cairo_t* cr, std::string_view whole, PointT<float> origin,
                      Color color) const {
    const Drawable drawable(whole);
    const std::string_view utf8 = drawable.text;
    // The drawing context picks up the cairo transformation; the options stay those of
    // measuring, so the surface's own hinting preferences do not move the glyphs.
    if (!engine->drawing) engine->drawing = NewContext();
    cairo_save(cr);
    cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
    lastDrawFromGlyphs =
        !Host::Current().Shapers().LayoutsOnly() && engine->DrawGlyphs(cr, utf8, origin);
    if (!lastDrawFromGlyphs) {
        pango_cairo_update_context(cr, engine->drawing);
        PangoLayout* layout = engine->NewLayout(engine->drawing, utf8);
        cairo_move_to(cr, origin.x, origin.y);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    cairo_restore(cr);
}

}  // namespace host

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps the patterns of the fonts it has matched for the life of the process and
// never frees them; they are not leaks of ours, so the leak checker is told to pass over them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
