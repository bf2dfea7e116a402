// The panel in a GTK 4 window: one drawing area that shows the renderer's paint of the host's
// frame, with GTK's events handed to the window controller in the host's terms.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <csignal>
#include <optional>

#include "app/session/HostSession.h"
#include "app/window/DisplayWatch.h"
#include "app/window/KeyTableGtk.h"
#include "app/window/MessageBoxDialog.h"
#include "app/window/PanelWindow.h"
#include "app/window/ShrinkSettler.h"
#include "app/window/WindowController.h"
#include "host/draw/Renderer.h"

namespace app::window {
namespace {

// The window can be made this small; the panel lays itself out for any size.
constexpr int kLeastWidth = 200;
constexpr int kLeastHeight = 100;

}  // namespace

// Control runs both ways here: the controller acts on the window through the NativeWindow
// overrides, and GTK and GLib call the static functions with this object's raw address as their
// data. The object must therefore stay where it is while any of those sources or signals is
// connected.
struct PanelWindow::Impl final : NativeWindow {
    Impl(HostSession& session, LiveFeed& live, std::size_t skippedOnLoad)
        : session(session),
          controller(session, live, skippedOnLoad, WindowController::AnnouncesReady()) {}

    HostSession& session;
    WindowController controller;
    std::optional<DisplayWatch> displayWatch;
    GtkApplication* application = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    // RunMessageBoxDialog fills this in through the address RunBox hands it; null tells CloseBox
    // that there is nothing to close.
    GtkWindow* openBox = nullptr;
    ShrinkSettler settler;
    // GLib source ids, where 0 stands for no source, since GLib never gives out 0 as an id.
    guint tick = 0, fileWatch = 0, interrupt = 0, terminate = 0;
    std::atomic<bool> wakePending{false};
    // The last press, to tell a double click.
    guint32 lastPressTime = 0;
    PointT<float> lastPress{-1e9f, -1e9f};
    int clickCount = 0;

    void Redraw() override {
        if (area) gtk_widget_queue_draw(area);
    }
    void SetTitle(const std::string& title) override {
        if (window) gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    }
    // The loop's turns run below input and drawing in priority, so that input that has arrived
    // is handled, and its paint made, before a pump starts.
    void ScheduleTick(std::optional<std::chrono::milliseconds> wait) override {
        // At most one timeout is pending: a new wait replaces the old one, and an empty wait only
        // cancels it. Without an area nothing is scheduled.
        if (tick) g_source_remove(tick);
        tick = 0;
        if (wait && area) {
            tick = g_timeout_add_full(G_PRIORITY_LOW, static_cast<guint>(wait->count()), OnTick,
                                      this, nullptr);
        }
    }
    void WatchDescriptor(std::optional<int> descriptor) override {
        if (fileWatch) g_source_remove(fileWatch);
        fileWatch = 0;
        if (descriptor) {
            fileWatch = g_unix_fd_add_full(G_PRIORITY_LOW, *descriptor, G_IO_IN, OnFileChanged,
                                           this, nullptr);
        }
    }
    void Wake() override {
        // Only the call that turns the flag from false to true queues an idle turn, so a burst of
        // wake-ups before OnWake runs costs one turn. The exchange is atomic and GLib allows
        // sources to be added from any thread.
        if (!wakePending.exchange(true)) g_idle_add_full(G_PRIORITY_LOW, OnWake, this, nullptr);
    }
    int RunBox(const host::MessageBoxRecord& box) override {
        // Blocks until the box has closed, while the nested loop goes on running timers, signals
        // and drawing, so the other callbacks here can run before this returns.
        return RunMessageBoxDialog(GTK_WINDOW(window), box, &openBox,
                                   [this] { controller.Quit(); });
    }
    void CloseBox() override {
        if (openBox) gtk_window_close(openBox);
    }
    void Close() override {
        // Destroying skips the close-request signal, so the controller is not asked again; the
        // destroy signal then clears the pointers through OnWindowDestroy.
        if (window) gtk_window_destroy(GTK_WINDOW(window));
    }

    void Build(GtkApplication* app);
    PointT<float> InArea(GdkEvent* event) const;
    int ClickCount(GdkEvent* event, PointT<float> at);

    static void OnActivate(GtkApplication* app, gpointer self) {
        static_cast<Impl*>(self)->Build(app);
    }
    static void OnDraw(GtkDrawingArea*, cairo_t* cr, int, int, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        host::Paint(cr, impl->session.LastPaint());
        // The announcement waits for a low-priority idle turn, because at this point the paint is
        // only recorded and has not yet been handed to the display.
        if (impl->controller.TakeReadyAnnouncement())
            g_idle_add_full(G_PRIORITY_LOW, OnReady, impl, nullptr);
    }
    static gboolean OnReady(gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        if (!impl->area) return G_SOURCE_REMOVE;
        // Waits until the display has handled the requests sent so far, so the ready line is not
        // printed ahead of them. The window may have gone since the turn was queued, hence the
        // test above.
        gdk_display_sync(gtk_widget_get_display(impl->area));
        impl->controller.AnnounceReady();
        return G_SOURCE_REMOVE;
    }
    static void OnResize(GtkDrawingArea*, int width, int height, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        impl->controller.Resize(width, height);
        impl->settler.Resized(impl->area, width, height);
    }
    static void OnWindowDestroy(GtkWidget*, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        // The area goes with its window. Callbacks still queued test these pointers and do nothing
        // once they are null.
        impl->window = impl->area = nullptr;
    }
    static gboolean OnCloseRequest(GtkWindow*, gpointer self) {
        // The signal's answer is inverted: FALSE lets GTK go on and destroy the window, TRUE keeps
        // it open.
        return static_cast<Impl*>(self)->controller.CloseRequested() ? FALSE : TRUE;
    }
    static gboolean OnTick(gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        // Cleared before the controller runs, since its tick may schedule the next one. Clearing
        // it afterwards would lose the new id, and leaving it set would have ScheduleTick remove
        // the source that is running now.
        impl->tick = 0;
        if (impl->area) impl->controller.Tick();
        return G_SOURCE_REMOVE;
    }
    static gboolean OnWake(gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        // Cleared before the work, so that a wake-up arriving during Woken queues another turn
        // instead of being dropped.
        impl->wakePending = false;
        if (impl->area) impl->controller.Woken();
        return G_SOURCE_REMOVE;
    }
    static gboolean OnFileChanged(gint, GIOCondition, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        // A pending timeout is left alone here, as its id is still valid. The descriptor is not
        // read in this function, and GLib calls again for as long as it stays readable.
        if (impl->area) impl->controller.Tick();
        return G_SOURCE_CONTINUE;
    }
    static gboolean OnSignal(gpointer self) {
        // GLib runs this from the main loop and not inside the signal handler, so calling the
        // controller is allowed. The source stays installed until Run removes it.
        static_cast<Impl*>(self)->controller.Quit();
        return G_SOURCE_CONTINUE;
    }
    static gboolean OnPointer(GtkEventControllerLegacy*, GdkEvent* event, gpointer self);
    static gboolean OnScroll(GtkEventControllerScroll* scroll, double dx, double dy,
                             gpointer self) {
        const GdkModifierType state =
            gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(scroll));
        static_cast<Impl*>(self)->controller.Wheel(static_cast<float>(dx), static_cast<float>(dy),
                                                   ModifiersFromGdk(state));
        return TRUE;
    }
    static gboolean OnKey(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                          gpointer self) {
        const std::optional<KeyPress> press = KeyPressFromGdk(keyval, state);
        // A key with no entry in the table goes on to GTK's own handling.
        if (!press) return FALSE;
        static_cast<Impl*>(self)->controller.Key(press->action, press->modifiers);
        return TRUE;
    }
};

void PanelWindow::Impl::Build(GtkApplication* app) {
    const Rect client = session.Frame().GetClientRect();
    window = gtk_application_window_new(app);
    // The window opens at the frame's size and can be made as small as the least size; the
    // area's content size is the window's minimum.
    gtk_window_set_default_size(GTK_WINDOW(window), client.Width(), client.Height());
    area = gtk_drawing_area_new();
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), kLeastWidth);
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), kLeastHeight);
    gtk_widget_set_hexpand(area, TRUE);
    gtk_widget_set_vexpand(area, TRUE);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), OnDraw, this, nullptr);
    g_signal_connect(area, "resize", G_CALLBACK(OnResize), this);

    GtkEventController* pointer = gtk_event_controller_legacy_new();
    g_signal_connect(pointer, "event", G_CALLBACK(OnPointer), this);
    gtk_widget_add_controller(area, pointer);
    GtkEventController* wheel =
        gtk_event_controller_scroll_new(static_cast<GtkEventControllerScrollFlags>(
            GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES | GTK_EVENT_CONTROLLER_SCROLL_DISCRETE));
    g_signal_connect(wheel, "scroll", G_CALLBACK(OnScroll), this);
    gtk_widget_add_controller(area, wheel);
    // Keys are the panel's before GTK's own focus handling takes Tab.
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(OnKey), this);
    gtk_widget_add_controller(window, keys);

    gtk_window_set_child(GTK_WINDOW(window), area);
    g_signal_connect(window, "destroy", G_CALLBACK(OnWindowDestroy), this);
    g_signal_connect(window, "close-request", G_CALLBACK(OnCloseRequest), this);
    // The widgets exist and their signals are connected before the controller gets the window, so
    // whatever it calls back finds both pointers set; the window is shown only after that.
    controller.Open(*this);
    gtk_window_present(GTK_WINDOW(window));
}

PointT<float> PanelWindow::Impl::InArea(GdkEvent* event) const {
    double x = 0, y = 0;
    gdk_event_get_position(event, &x, &y);
    // Events come in the surface's coordinates; the panel's are the drawing area's.
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(window), &sx, &sy);
    double ax = 0, ay = 0;
    // For example, with a surface offset of (10, 10) and the area 40 below the window's top, an
    // event at (30, 70) is (20, 60) in the window and (20, 20) in the area.
    gtk_widget_translate_coordinates(window, area, x - sx, y - sy, &ax, &ay);
    return {static_cast<float>(ax), static_cast<float>(ay)};
}

// Two presses close in time and place make a double click, as the desktop sets it.
int PanelWindow::Impl::ClickCount(GdkEvent* event, PointT<float> at) {
    int doubleTime = 400, doubleDistance = 5;
    g_object_get(gtk_widget_get_settings(area), "gtk-double-click-time", &doubleTime,
                 "gtk-double-click-distance", &doubleDistance, nullptr);
    const guint32 time = gdk_event_get_time(event);
    // Only a single click can grow into a double one: with a limit of 400 ms, presses in one place
    // at 1000, 1200 and 1400 count 1, 2 and 1. The unsigned subtraction stays right when the clock
    // wraps, so 100 after 4294967196 is 200 ms. Distance is checked on each axis by itself.
    const bool again = clickCount == 1 &&
                       time - lastPressTime <= static_cast<guint32>(doubleTime) &&
                       std::abs(at.x - lastPress.x) <= doubleDistance &&
                       std::abs(at.y - lastPress.y) <= doubleDistance;
    clickCount = again ? 2 : 1;
    lastPressTime = time;
    lastPress = at;
    return clickCount;
}

gboolean PanelWindow::Impl::OnPointer(GtkEventControllerLegacy*, GdkEvent* event, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    const GdkEventType type = gdk_event_get_event_type(event);
    const GdkModifierType state = gdk_event_get_modifier_state(event);
    // The type is tested first because only button events carry a button number. Other buttons
    // leave here before ClickCount, so they neither count as clicks nor break up a double click.
    if ((type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE) &&
        gdk_button_event_get_button(event) != kClickButton) {
        return FALSE;
    }
    const PointT<float> at = impl->InArea(event);
    switch (type) {
        case GDK_BUTTON_PRESS:
            impl->controller.Press(at, ModifiersFromGdk(state), impl->ClickCount(event, at));
            return TRUE;
        case GDK_BUTTON_RELEASE:
            impl->controller.Release(at);
            return TRUE;
        case GDK_MOTION_NOTIFY:
            // The flag says whether the first button is held, which tells a drag from a plain
            // move.
            impl->controller.Motion(at, (state & GDK_BUTTON1_MASK) != 0);
            return TRUE;
        default:
            return FALSE;
    }
}

PanelWindow::PanelWindow(HostSession& session, LiveFeed& live, std::size_t skippedOnLoad)
    : impl(std::make_unique<Impl>(session, live, skippedOnLoad)) {}

PanelWindow::~PanelWindow() = default;

std::string PanelWindow::Run() {
    Impl& self = *impl;
    self.displayWatch.emplace(gdk_display_get_default(), [&self] {
        self.controller.Quit();
        // Ends the main loop directly, whether or not the controller's quit has closed the window.
        g_application_quit(G_APPLICATION(self.application));
    });
    // GTK speaks to the window system in the environment's character set (the title among
    // it); the time locale the program chose may have left the C one.
    std::setlocale(LC_CTYPE, "");
    // Non-unique, so each process runs its own window instead of passing its activation to an
    // instance already running.
    self.application = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(self.application, "activate", G_CALLBACK(Impl::OnActivate), &self);
    self.interrupt = g_unix_signal_add(SIGINT, Impl::OnSignal, &self);
    self.terminate = g_unix_signal_add(SIGTERM, Impl::OnSignal, &self);
    // The program's own arguments are not GTK's.
    g_application_run(G_APPLICATION(self.application), 0, nullptr);
    self.controller.Detach();
    // A wake-up asked for before the controller let go runs no more.
    while (g_idle_remove_by_data(&self)) {
    }
    for (const guint source : {self.tick, self.fileWatch, self.interrupt, self.terminate}) {
        // The ids are still valid here: OnTick clears its own before it ends, and the file and
        // signal callbacks keep their sources installed.
        if (source) g_source_remove(source);
    }
    g_object_unref(self.application);
    self.application = nullptr;
    self.window = self.area = nullptr;
    // Both answers are copied out before the reset destroys the watch.
    const bool lost = self.displayWatch->Lost();
    const std::string display = self.displayWatch->Name();
    self.displayWatch.reset();
    return lost ? "--window: the display \"" + display + "\" went away" : std::string();
}

}  // namespace app::window
