#include "app/window/MessageBoxDialog.h"

#include <string>

namespace app::window {
namespace {

constexpr int kDialogWidth = 440;
constexpr int kMostTextHeight = 320;
constexpr int kSpacing = 12;

gboolean OnKey(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer dialog) {
    if (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_Escape) {
        gtk_window_close(GTK_WINDOW(dialog));
        return TRUE;
    }
    return FALSE;
}

void OnOK(GtkButton*, gpointer dialog) {
    gtk_window_close(GTK_WINDOW(dialog));
}

void OnDestroy(GtkWidget*, gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

}  // namespace

int RunMessageBoxDialog(GtkWindow* parent, const host::MessageBoxRecord& box,
                        GtkWindow** closeNow) {
    GtkWidget* dialog = gtk_window_new();
    GtkWindow* window = GTK_WINDOW(dialog);
    gtk_window_set_title(window, host::ToUTF8(box.caption).c_str());
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_default_size(window, kDialogWidth, -1);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
    gtk_widget_set_margin_start(column, kSpacing);
    gtk_widget_set_margin_end(column, kSpacing);
    gtk_widget_set_margin_top(column, kSpacing);
    gtk_widget_set_margin_bottom(column, kSpacing);

    GtkWidget* label = gtk_label_new(host::ToUTF8(box.text).c_str());
    gtk_label_set_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_yalign(GTK_LABEL(label), 0);
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroller), kMostTextHeight);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), label);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_box_append(GTK_BOX(column), scroller);

    GtkWidget* ok = gtk_button_new_with_label("OK");
    gtk_widget_set_halign(ok, GTK_ALIGN_END);
    g_signal_connect(ok, "clicked", G_CALLBACK(OnOK), dialog);
    gtk_box_append(GTK_BOX(column), ok);
    gtk_window_set_child(window, column);
    gtk_window_set_default_widget(window, ok);

    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(OnKey), dialog);
    gtk_widget_add_controller(dialog, keys);

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroy), loop);
    if (closeNow) *closeNow = window;
    gtk_window_present(window);
    gtk_widget_grab_focus(ok);
    g_main_loop_run(loop);
    if (closeNow) *closeNow = nullptr;
    g_main_loop_unref(loop);
    return kMessageBoxOKResult;
}

}  // namespace app::window
