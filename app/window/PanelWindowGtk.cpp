#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "app/session/HostSession.h"
#include "app/session/InputAdapter.h"
#include "app/session/LiveFeed.h"
#include "app/window/DisplayWatch.h"
#include "app/window/KeyTable.h"
#include "app/window/KeyTableGtk.h"
#include "app/window/MessageBoxDialog.h"
#include "app/window/PanelWindow.h"
#include "app/window/WindowTitle.h"
#include "host/core/Allocator.h"
#include "host/draw/Renderer.h"
#include "host/messaging/UIQueue.h"
#include "host/ui/MessageBox.h"

namespace app::window {
namespace {

bool AnnounceReady() {
    const char* ready = std::getenv("NELVARA_WINDOW_READY");
    return ready && std::string(ready) == "1";
}

std::string DisplayName() {
    if (const char* x = std::getenv("DISPLAY"); x && *x) return x;
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
        return wayland;
    }
    return {};
}

// The window can be made this small; the panel lays itself out for any size.
constexpr int kLeastWidth = 200;
constexpr int kLeastHeight = 100;
// After the window has shrunk, it draws this many frames more of its own accord: GTK's renderer
// lets go of what it kept for the larger size (its textures of the old frames) only as later
// frames are drawn, which would otherwise wait for the user's next input.
constexpr int kFramesAfterShrink = 4;

}  // namespace

bool OpenDisplay(std::string& reason) {
    const std::string name = DisplayName();
    if (name.empty()) {
        reason = "--window: no display to open (DISPLAY is not set)";
        return false;
    }
    if (!gtk_init_check()) {
        reason = "--window: cannot open the display \"" + name + "\"";
        return false;
    }
    return true;
}

struct PanelWindow::Impl {
    Impl(HostSession& session, LiveFeed& live, std::size_t skippedOnLoad)
        : session(session), live(live), input(session), skippedOnLoad(skippedOnLoad) {}

    static Impl* current;  // the window the message box presenter shows its boxes over

    HostSession& session;
    LiveFeed& live;
    InputAdapter input;
    std::size_t skippedOnLoad;  // lines of the events file skipped as it was read
    std::optional<DisplayWatch> displayWatch;
    GtkApplication* application = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    bool announceReady = AnnounceReady();
    bool readyPending = false;
    int boxesOpen = 0;
    GtkWindow* openBox = nullptr;
    bool quitting = false;
    std::optional<std::pair<int, int>> deferredSize;
    std::string title;
    // The largest size drawn since memory was last given back, and the frames still to draw
    // before it is.
    long long largestArea = 0;
    int framesToSettle = 0;
    guint settleTick = 0;
    // The loop sleeps until the live session has something due: one timer at that time, a
    // watch on the followed file's change descriptor, and a wake-up when a plug-in posts.
    guint tick = 0;
    guint fileWatch = 0;
    std::optional<int> watched;
    std::atomic<bool> wakePending{false};
    guint interrupt = 0;
    guint terminate = 0;
    // The last press, to tell a double click.
    guint32 lastPressTime = 0;
    double lastPressX = -1e9, lastPressY = -1e9;
    int clickCount = 0;

    void Build(GtkApplication* app);
    void Changed() {
        if (!area) return;
        UpdateTitle();
        gtk_widget_queue_draw(area);
    }
    // After anything the user did: the pause after input starts again, and the loop's next
    // turn is set anew (the selection may have changed).
    void Input() {
        live.NoteInput();
        Reschedule();
    }
    void Reschedule();
    void WatchFile();
    void UpdateTitle() {
        if (!window) return;
        std::string now = WindowTitle(CurrentTitleCounts(live, skippedOnLoad));
        if (now == title) return;
        title = std::move(now);
        gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    }
    void Resize(int width, int height) {
        // The module is inside its box call while a box is open: the panel hears of the new size
        // once the box has closed.
        if (boxesOpen > 0) {
            deferredSize = {width, height};
            return;
        }
        input.Resize(width, height);
        readyPending = announceReady;
        Changed();
        Input();
        const long long area = static_cast<long long>(width) * height;
        if (area < largestArea) GiveBackAfterShrink();
        largestArea = std::max(largestArea, area);
    }
    void GiveBackAfterShrink() {
        framesToSettle = kFramesAfterShrink;
        if (!settleTick && area)
            settleTick = gtk_widget_add_tick_callback(area, OnSettle, this, nullptr);
    }
    // Each frame after a shrink asks for the next; after the last, the allocators give back the
    // pages the larger frames left free.
    static gboolean OnSettle(GtkWidget* widget, GdkFrameClock*, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        if (--impl->framesToSettle > 0) {
            gtk_widget_queue_draw(widget);
            return G_SOURCE_CONTINUE;
        }
        impl->settleTick = 0;
        impl->largestArea = 0;
        host::AllocatorControl::ReturnFreePages();
        return G_SOURCE_REMOVE;
    }
    // An open box closes first, as though the user pressed OK; the window closes once the
    // module's call has returned.
    void Quit() {
        quitting = true;
        if (openBox) {
            gtk_window_close(openBox);
        } else if (window) {
            gtk_window_close(GTK_WINDOW(window));
        }
    }
    void DisplayLost() {
        Quit();
        g_application_quit(G_APPLICATION(application));
    }
    PointT<float> InArea(GdkEvent* event) const;
    int Present(const host::MessageBoxRecord& box);

    static int Presenter(const host::MessageBoxRecord& box, int) {
        return current ? current->Present(box) : kMessageBoxOKResult;
    }
    static void OnActivate(GtkApplication* app, gpointer self) {
        static_cast<Impl*>(self)->Build(app);
    }
    static void OnDraw(GtkDrawingArea*, cairo_t* cr, int, int, gpointer self);
    static void OnResize(GtkDrawingArea*, int width, int height, gpointer self) {
        static_cast<Impl*>(self)->Resize(width, height);
    }
    static gboolean OnReady(gpointer self);
    static void OnWindowDestroy(GtkWidget*, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        impl->window = nullptr;
        impl->area = nullptr;
    }
    static gboolean OnCloseRequest(GtkWindow*, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        if (impl->boxesOpen == 0) return FALSE;
        impl->Quit();
        return TRUE;
    }
    static gboolean OnTick(gpointer self);
    static gboolean OnWake(gpointer self);
    static gboolean OnFileChanged(gint, GIOCondition, gpointer self);
    static gboolean OnSignal(gpointer self) {
        static_cast<Impl*>(self)->Quit();
        return G_SOURCE_CONTINUE;
    }
    static gboolean OnPointer(GtkEventControllerLegacy*, GdkEvent* event, gpointer self);
    static gboolean OnScroll(GtkEventControllerScroll* controller, double dx, double dy,
                             gpointer self);
    static gboolean OnKey(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                          gpointer self);
};

PanelWindow::Impl* PanelWindow::Impl::current = nullptr;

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
    UpdateTitle();
    readyPending = announceReady;
    live.HoldForTheUser();
    // Posts come from the plug-ins' threads: each asks the main loop for one turn.
    host::UIQueue::Instance().SetPostHook([this] {
        if (!wakePending.exchange(true)) g_idle_add_full(G_PRIORITY_LOW, OnWake, this, nullptr);
    });
    WatchFile();
    Reschedule();
    gtk_window_present(GTK_WINDOW(window));
}

void PanelWindow::Impl::OnDraw(GtkDrawingArea*, cairo_t* cr, int, int, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    host::Paint(cr, impl->session.LastPaint());
    if (impl->readyPending) {
        impl->readyPending = false;
        g_idle_add_full(G_PRIORITY_LOW, OnReady, impl, nullptr);
    }
}

gboolean PanelWindow::Impl::OnReady(gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    if (!impl->area) return G_SOURCE_REMOVE;
    gdk_display_sync(gtk_widget_get_display(impl->area));
    const Rect client = impl->session.Frame().GetClientRect();
    std::fprintf(stderr, "painted %dx%d\n", client.Width(), client.Height());
    std::fflush(stderr);
    return G_SOURCE_REMOVE;
}

// The loop's turns run below input and drawing in priority, so that input that has arrived is
// handled, and its paint made, before a pump starts.
void PanelWindow::Impl::Reschedule() {
    if (tick) {
        g_source_remove(tick);
        tick = 0;
    }
    if (!area) return;
    using Clock = LiveFeed::Clock;
    const Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> due = live.NextDue();
    // Held reports post nothing more; the title still counts them as they come.
    constexpr std::chrono::milliseconds kTitleRefresh{250};
    if (host::UIQueue::Instance().Pending() > 0) {
        due = std::min(due.value_or(Clock::time_point::max()), now + kTitleRefresh);
    }
    if (!due) return;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - now).count();
    tick = g_timeout_add_full(G_PRIORITY_LOW, static_cast<guint>(std::max<long long>(wait, 0)),
                              OnTick, this, nullptr);
}

// The follower may put a new descriptor in place (a file that came back); the watch follows.
void PanelWindow::Impl::WatchFile() {
    const std::optional<int> descriptor = live.ChangeDescriptor();
    if (descriptor == watched) return;
    if (fileWatch) g_source_remove(fileWatch);
    fileWatch = 0;
    watched = descriptor;
    if (descriptor) {
        fileWatch =
            g_unix_fd_add_full(G_PRIORITY_LOW, *descriptor, G_IO_IN, OnFileChanged, this, nullptr);
    }
}

gboolean PanelWindow::Impl::OnTick(gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    impl->tick = 0;
    if (!impl->area) return G_SOURCE_REMOVE;
    if (impl->live.Tick()) gtk_widget_queue_draw(impl->area);
    impl->UpdateTitle();
    impl->WatchFile();
    impl->Reschedule();
    return G_SOURCE_REMOVE;
}

gboolean PanelWindow::Impl::OnWake(gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    impl->wakePending = false;
    if (!impl->area) return G_SOURCE_REMOVE;
    impl->UpdateTitle();
    impl->Reschedule();
    return G_SOURCE_REMOVE;
}

gboolean PanelWindow::Impl::OnFileChanged(gint, GIOCondition, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    if (!impl->area) return G_SOURCE_CONTINUE;
    if (impl->live.Tick()) gtk_widget_queue_draw(impl->area);
    impl->UpdateTitle();
    // Standard input that has ended has no descriptor left to watch: its end would wake the
    // loop for ever.
    impl->WatchFile();
    impl->Reschedule();
    return G_SOURCE_CONTINUE;
}

PointT<float> PanelWindow::Impl::InArea(GdkEvent* event) const {
    double x = 0, y = 0;
    gdk_event_get_position(event, &x, &y);
    // Events come in the surface's coordinates; the panel's are the drawing area's.
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(window), &sx, &sy);
    double ax = 0, ay = 0;
    gtk_widget_translate_coordinates(window, area, x - sx, y - sy, &ax, &ay);
    return {static_cast<float>(ax), static_cast<float>(ay)};
}

gboolean PanelWindow::Impl::OnPointer(GtkEventControllerLegacy*, GdkEvent* event, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    if (impl->boxesOpen > 0) return FALSE;
    const GdkEventType type = gdk_event_get_event_type(event);
    const InputModifiers modifiers = ModifiersFromGdk(gdk_event_get_modifier_state(event));
    if ((type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE) &&
        gdk_button_event_get_button(event) != kClickButton) {
        return FALSE;
    }
    const PointT<float> at = impl->InArea(event);
    switch (type) {
        case GDK_BUTTON_PRESS: {
            // Two presses close in time and place make a double click, as the desktop sets it.
            int doubleTime = 400, doubleDistance = 5;
            g_object_get(gtk_widget_get_settings(impl->area), "gtk-double-click-time", &doubleTime,
                         "gtk-double-click-distance", &doubleDistance, nullptr);
            const guint32 time = gdk_event_get_time(event);
            const bool again = impl->clickCount == 1 &&
                               time - impl->lastPressTime <= static_cast<guint32>(doubleTime) &&
                               std::abs(at.x - impl->lastPressX) <= doubleDistance &&
                               std::abs(at.y - impl->lastPressY) <= doubleDistance;
            impl->clickCount = again ? 2 : 1;
            impl->lastPressTime = time;
            impl->lastPressX = at.x;
            impl->lastPressY = at.y;
            impl->input.Press(at, modifiers, impl->clickCount);
            break;
        }
        case GDK_BUTTON_RELEASE:
            impl->input.Release(at);
            break;
        case GDK_MOTION_NOTIFY:
            impl->input.Motion(at);
            // Only a drag is the user's work with the list; the pointer passing over is not.
            if ((gdk_event_get_modifier_state(event) & GDK_BUTTON1_MASK) == 0) {
                impl->Changed();
                return TRUE;
            }
            break;
        default:
            return FALSE;
    }
    // The press may have opened a box; the panel may be gone once the window is quitting.
    if (!impl->quitting) {
        impl->Changed();
        impl->Input();
    }
    return TRUE;
}

gboolean PanelWindow::Impl::OnScroll(GtkEventControllerScroll* controller, double dx, double dy,
                                     gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    if (impl->boxesOpen > 0) return FALSE;
    const GdkModifierType state =
        gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
    impl->input.Wheel(static_cast<float>(dx), static_cast<float>(dy), ModifiersFromGdk(state));
    impl->Changed();
    impl->Input();
    return TRUE;
}

gboolean PanelWindow::Impl::OnKey(GtkEventControllerKey*, guint keyval, guint,
                                  GdkModifierType state, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    const std::optional<KeyCode> key = KeyCodeFromGdk(keyval);
    if (!key) return FALSE;
    InputModifiers modifiers = ModifiersFromGdk(state);
    if (keyval == GDK_KEY_ISO_Left_Tab) modifiers.shift = true;
    const std::optional<KeyAction> action = MapKey(*key, modifiers);
    if (!action) return FALSE;
    if (action->kind == KeyAction::Kind::Quit) {
        impl->Quit();
        return TRUE;
    }
    if (impl->boxesOpen > 0) return FALSE;
    impl->input.Key(action->key, modifiers);
    if (!impl->quitting) {
        impl->Changed();
        impl->Input();
    }
    return TRUE;
}

int PanelWindow::Impl::Present(const host::MessageBoxRecord& box) {
    // The host holds its queue while a box is open: the module's call is still running, so
    // nothing else of the module's runs until the box has closed. Reports go on arriving and
    // are delivered together after.
    live.Pacer().Hold();
    ++boxesOpen;
    const int result = RunMessageBoxDialog(GTK_WINDOW(window), box, &openBox, [this] { Quit(); });
    --boxesOpen;
    live.Pacer().Release();
    if (quitting) {
        if (window) gtk_window_close(GTK_WINDOW(window));
    } else if (deferredSize) {
        const auto [width, height] = *deferredSize;
        deferredSize.reset();
        Resize(width, height);
    }
    // Closing the box is input too; what it held back is due once the pause has passed.
    Input();
    return result;
}

PanelWindow::PanelWindow(HostSession& session, LiveFeed& live, std::size_t skippedOnLoad)
    : impl(std::make_unique<Impl>(session, live, skippedOnLoad)) {}

PanelWindow::~PanelWindow() = default;

std::string PanelWindow::Run() {
    Impl& self = *impl;
    self.displayWatch.emplace(gdk_display_get_default(), [&self] { self.DisplayLost(); });
    // GTK speaks to the window system in the environment's character set (the title among
    // it); the time locale the program chose may have left the C one.
    std::setlocale(LC_CTYPE, "");
    self.application = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(self.application, "activate", G_CALLBACK(Impl::OnActivate), &self);
    self.interrupt = g_unix_signal_add(SIGINT, Impl::OnSignal, &self);
    self.terminate = g_unix_signal_add(SIGTERM, Impl::OnSignal, &self);
    Impl::current = &self;
    host::SetMessageBoxPresenter(Impl::Presenter);
    // The program's own arguments are not GTK's.
    g_application_run(G_APPLICATION(self.application), 0, nullptr);
    host::UIQueue::Instance().SetPostHook(nullptr);
    // A wake-up asked for before the hook went runs no more.
    while (g_idle_remove_by_data(&self)) {
    }
    host::SetMessageBoxPresenter(nullptr);
    Impl::current = nullptr;
    if (self.tick) g_source_remove(self.tick);
    if (self.fileWatch) g_source_remove(self.fileWatch);
    g_source_remove(self.interrupt);
    g_source_remove(self.terminate);
    g_object_unref(self.application);
    self.application = nullptr;
    self.window = nullptr;
    self.area = nullptr;
    const bool lost = self.displayWatch->Lost();
    const std::string display = self.displayWatch->Name();
    self.displayWatch.reset();
    return lost ? "--window: the display \"" + display + "\" went away" : std::string();
}

}  // namespace app::window
