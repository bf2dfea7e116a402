#include "app/window/MessageBoxDialog.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/window/BoxText.h"
#include "app/window/KeyTable.h"
#include "app/window/KeyTableGtk.h"

namespace app::window {
namespace {

// The box's width for short texts; long lines widen it up to a share of the screen's width, and
// the box grows with its wrapped text up to a share of the screen's height.
constexpr int kLeastWidth = 440;
constexpr double kMostWidthShare = 0.6;
constexpr double kMostHeightShare = 0.7;
constexpr int kSpacing = 12;
// The screen assumed where the display names no monitor.
constexpr GdkRectangle kFallbackScreen{0, 0, 1024, 768};

struct Dialog {
    GtkWindow* window = nullptr;
    GMainLoop* loop = nullptr;
    const std::function<void()>* quit = nullptr;
    std::string text;  // what the view shows, once it is on the screen
};

gboolean OnKey(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data) {
    auto* dialog = static_cast<Dialog*>(data);
    if (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_Escape) {
        gtk_window_close(dialog->window);
        return TRUE;
    }
    // The window's quit key quits from the box too; the quit closes the box first.
    const std::optional<KeyCode> key = KeyCodeFromGdk(keyval);
    const std::optional<KeyAction> action =
        key ? MapKey(*key, ModifiersFromGdk(state)) : std::nullopt;
    if (action && action->kind == KeyAction::Kind::Quit && *dialog->quit) {
        (*dialog->quit)();
        return TRUE;
    }
    return FALSE;
}

void OnOK(GtkButton*, gpointer data) {
    gtk_window_close(static_cast<Dialog*>(data)->window);
}

void OnRealize(GtkWidget* widget, gpointer) {
    if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget))) {
        if (GDK_IS_TOPLEVEL(surface)) gdk_toplevel_set_modal(GDK_TOPLEVEL(surface), TRUE);
    }
}

void OnDestroy(GtkWidget*, gpointer data) {
    g_main_loop_quit(static_cast<Dialog*>(data)->loop);
}

// The screen the box opens on: the parent's monitor, else the display's first.
GdkRectangle Screen(GtkWindow* parent) {
    GdkDisplay* display =
        parent ? gtk_widget_get_display(GTK_WIDGET(parent)) : gdk_display_get_default();
    if (!display) return kFallbackScreen;
    GdkMonitor* monitor = nullptr;
    if (parent) {
        if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(parent))) {
            monitor = gdk_display_get_monitor_at_surface(display, surface);
        }
    }
    GListModel* monitors = gdk_display_get_monitors(display);
    GdkMonitor* first = nullptr;
    if (!monitor && g_list_model_get_n_items(monitors) > 0) {
        first = GDK_MONITOR(g_list_model_get_item(monitors, 0));
        monitor = first;
    }
    GdkRectangle screen = kFallbackScreen;
    if (monitor) gdk_monitor_get_geometry(monitor, &screen);
    if (first) g_object_unref(first);
    return screen;
}

// Of a long text only this much is measured to size the box: a text longer than this fills the
// box's most height, and its view lays out the rest as it is scrolled to.
constexpr std::size_t kMeasuredBytes = 8192;

// The start of text, up to kMeasuredBytes, not splitting a character.
std::string_view MeasuredPart(std::string_view text) {
    if (text.size() <= kMeasuredBytes) return text;
    std::size_t end = kMeasuredBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// The text's size in the view's font: unwrapped (width -1), or wrapped at width.
std::pair<int, int> TextSize(GtkWidget* view, std::string_view text, int width) {
    PangoLayout* layout = gtk_widget_create_pango_layout(view, nullptr);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    if (width > 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    return {w, h};
}

// A run of this many bytes with no space in it is no word of prose: it wraps at any character.
constexpr std::size_t kLongRun = 256;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Pango's word wrapping breaks a long unbroken run (a dump, a hash, a base64 block) in time that
// grows with the square of its length; a paragraph that holds one wraps at any character instead,
// which takes time in proportion. Paragraphs of words keep wrapping between words.
void WrapLongRunsAtAnyCharacter(GtkTextBuffer* buffer, std::string_view text) {
    GtkTextTag* anyCharacter = nullptr;
    int paragraph = 0;
    std::size_t run = 0;
    bool tagged = false;
    for (const char c : text) {
        if (c == '\n') {
            ++paragraph;
            tagged = false;
            run = 0;
            continue;
        }
        run = IsSpace(c) ? 0 : run + 1;
        if (run < kLongRun || tagged) continue;
        if (!anyCharacter) {
            // A break inside a run is no break inside a word: no hyphen marks it.
            anyCharacter = gtk_text_buffer_create_tag(buffer, nullptr, "wrap-mode", GTK_WRAP_CHAR,
                                                      "insert-hyphens", FALSE, nullptr);
        }
        GtkTextIter start, end;
        gtk_text_buffer_get_iter_at_line(buffer, &start, paragraph);
        end = start;
        gtk_text_iter_forward_to_line_end(&end);
        gtk_text_buffer_apply_tag(buffer, anyCharacter, &start, &end);
        tagged = true;
    }
}

// The text goes into the view once the view is on the screen: laid out before, as the view is
// realized, it would be laid out at no width first, a line for each character.
void OnViewMap(GtkWidget* view, gpointer data) {
    auto* dialog = static_cast<Dialog*>(data);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    if (gtk_text_buffer_get_char_count(buffer) > 0) return;
    gtk_text_buffer_set_text(buffer, dialog->text.data(), static_cast<int>(dialog->text.size()));
    WrapLongRunsAtAnyCharacter(buffer, dialog->text);
}

// The text shows on the box's own background, as a label's would.
void StyleAsLabel(GtkWidget* view) {
    static GtkCssProvider* provider = [] {
        GtkCssProvider* made = gtk_css_provider_new();
        gtk_css_provider_load_from_data(made,
                                        "textview.nelvara-box-text, textview.nelvara-box-text text "
                                        "{ background: transparent; }",
                                        -1);
        gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                                   GTK_STYLE_PROVIDER(made),
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return made;
    }();
    (void)provider;
    gtk_widget_add_css_class(view, "nelvara-box-text");
}

int NaturalHeight(GtkWidget* widget) {
    int minimum = 0, natural = 0;
    gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, -1, &minimum, &natural, nullptr, nullptr);
    return std::max(minimum, natural);
}

}  // namespace

int RunMessageBoxDialog(GtkWindow* parent, const host::MessageBoxRecord& box, GtkWindow** closeNow,
                        const std::function<void()>& quit) {
    GtkWidget* widget = gtk_window_new();
    Dialog dialog{GTK_WINDOW(widget), g_main_loop_new(nullptr, FALSE), &quit, {}};
    GtkWindow* window = dialog.window;
    gtk_window_set_title(window, host::ToUTF8(box.caption).c_str());
    // Modal to the window system, which keeps it over its parent; GTK's own modal grab is left
    // out, for it drops the parent's close request (the window's close button) while the box is
    // open. The parent ignores input while a box is open.
    g_signal_connect_after(widget, "realize", G_CALLBACK(OnRealize), nullptr);
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_destroy_with_parent(window, TRUE);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
    gtk_widget_set_margin_start(column, kSpacing);
    gtk_widget_set_margin_end(column, kSpacing);
    gtk_widget_set_margin_top(column, kSpacing);
    gtk_widget_set_margin_bottom(column, kSpacing);

    // The text goes into a view that lays out only what is shown, and lays out the rest as the
    // main loop idles: a long text opens at once and the program goes on answering meanwhile.
    dialog.text = host::ToUTF8(ShownBoxText(box.text).shown);
    const std::string& text = dialog.text;
    GtkWidget* view = gtk_text_view_new();
    auto* textView = GTK_TEXT_VIEW(view);
    gtk_text_view_set_editable(textView, FALSE);
    gtk_text_view_set_cursor_visible(textView, FALSE);
    gtk_text_view_set_wrap_mode(textView, GTK_WRAP_WORD_CHAR);
    StyleAsLabel(view);
    g_signal_connect(view, "map", G_CALLBACK(OnViewMap), &dialog);
    GtkWidget* ok = gtk_button_new_with_label("OK");
    gtk_widget_set_halign(ok, GTK_ALIGN_END);

    // The box is sized here from the start of the text as it wraps, up to a share of the
    // screen; a text longer than what is measured takes the most height.
    const std::string_view measured = MeasuredPart(text);
    const GdkRectangle screen = Screen(parent);
    const int mostWidth = std::max(kLeastWidth, static_cast<int>(screen.width * kMostWidthShare));
    const int unwrapped = TextSize(view, measured, -1).first;
    const int width = std::clamp(unwrapped + 2 * kSpacing, kLeastWidth, mostWidth);
    const int textWidth = width - 2 * kSpacing;
    const int around = 3 * kSpacing + NaturalHeight(ok);
    const int lineHeight = TextSize(view, "Ag", -1).second;
    const int mostTextHeight =
        std::max(lineHeight, static_cast<int>(screen.height * kMostHeightShare) - around);
    const int textHeight =
        measured.size() < text.size() ? mostTextHeight : TextSize(view, measured, textWidth).second;

    GtkWidget* scroller = gtk_scrolled_window_new();
    auto* scrolled = GTK_SCROLLED_WINDOW(scroller);
    // A text taller than the box scrolls, its scrollbar shown all the time beside it, not only
    // under the pointer over the text. Where the text is known to be taller, the scrollbar is
    // there from the start: the view then lays the text out at one width only.
    gtk_scrolled_window_set_policy(
        scrolled, GTK_POLICY_NEVER,
        textHeight >= mostTextHeight ? GTK_POLICY_ALWAYS : GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_overlay_scrolling(scrolled, FALSE);
    const int shownHeight = std::min(textHeight, mostTextHeight);
    gtk_scrolled_window_set_min_content_height(scrolled, shownHeight);
    gtk_scrolled_window_set_max_content_height(scrolled, shownHeight);
    gtk_widget_set_size_request(scroller, textWidth, -1);
    gtk_scrolled_window_set_child(scrolled, view);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_box_append(GTK_BOX(column), scroller);

    g_signal_connect(ok, "clicked", G_CALLBACK(OnOK), &dialog);
    gtk_box_append(GTK_BOX(column), ok);
    gtk_window_set_child(window, column);
    gtk_window_set_default_widget(window, ok);
    gtk_window_set_default_size(window, width, -1);

    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(OnKey), &dialog);
    gtk_widget_add_controller(widget, keys);

    g_signal_connect(widget, "destroy", G_CALLBACK(OnDestroy), &dialog);
    if (closeNow) *closeNow = window;
    gtk_window_present(window);
    gtk_widget_grab_focus(ok);
    g_main_loop_run(dialog.loop);
    if (closeNow) *closeNow = nullptr;
    g_main_loop_unref(dialog.loop);
    return kMessageBoxOKResult;
}

}  // namespace app::window
