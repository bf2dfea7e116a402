#include "app/window/MessageBoxDialog.h"

#include <algorithm>
#include <string>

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

// The text's size in the label's font: unwrapped (width -1), or wrapped at width.
std::pair<int, int> TextSize(GtkWidget* label, const std::string& text, int width) {
    PangoLayout* layout = gtk_widget_create_pango_layout(label, text.c_str());
    if (width > 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    return {w, h};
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
    Dialog dialog{GTK_WINDOW(widget), g_main_loop_new(nullptr, FALSE), &quit};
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

    const std::string text = host::ToUTF8(box.text);
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_yalign(GTK_LABEL(label), 0);
    GtkWidget* ok = gtk_button_new_with_label("OK");
    gtk_widget_set_halign(ok, GTK_ALIGN_END);

    // The box is sized here from the text as it wraps: a wrapping label asks for the height of
    // its unwrapped text, which shows a long paragraph's first lines only.
    const GdkRectangle screen = Screen(parent);
    const int mostWidth = std::max(kLeastWidth, static_cast<int>(screen.width * kMostWidthShare));
    const int unwrapped = TextSize(label, text, -1).first;
    const int width = std::clamp(unwrapped + 2 * kSpacing, kLeastWidth, mostWidth);
    int textWidth = width - 2 * kSpacing;
    const int textHeight = TextSize(label, text, textWidth).second;
    const int around = 3 * kSpacing + NaturalHeight(ok);
    const int lineHeight = TextSize(label, "Ag", -1).second;
    const int mostTextHeight =
        std::max(lineHeight, static_cast<int>(screen.height * kMostHeightShare) - around);

    GtkWidget* scroller = gtk_scrolled_window_new();
    auto* scrolled = GTK_SCROLLED_WINDOW(scroller);
    // A text taller than the box scrolls, its scrollbar shown all the time beside it, not only
    // under the pointer over the text.
    gtk_scrolled_window_set_policy(scrolled, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_overlay_scrolling(scrolled, FALSE);
    const int shownHeight = std::min(textHeight, mostTextHeight);
    gtk_scrolled_window_set_min_content_height(scrolled, shownHeight);
    gtk_scrolled_window_set_max_content_height(scrolled, shownHeight);
    if (textHeight > mostTextHeight) {
        int bar = 0;
        gtk_widget_measure(gtk_scrolled_window_get_vscrollbar(scrolled), GTK_ORIENTATION_HORIZONTAL,
                           -1, nullptr, &bar, nullptr, nullptr);
        textWidth -= bar + kSpacing / 2;
    }
    gtk_widget_set_size_request(label, textWidth, -1);
    gtk_scrolled_window_set_child(scrolled, label);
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
