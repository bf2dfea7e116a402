#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "app/session/InputAdapter.h"
#include "app/window/KeyTable.h"

namespace host {
struct MessageBoxRecord;
}

namespace app {
class HostSession;
class LiveFeed;
}  // namespace app

namespace app::window {

// What the window controller asks of a native window. Each call is carried out as the toolkit
// does it; none of them decides anything of the window's.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;
    // The session's last paint is to be shown.
    virtual void Redraw() = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // The controller's Tick is due once wait has passed; none when only a wake-up, the watched
    // descriptor or input can bring work.
    virtual void ScheduleTick(std::optional<std::chrono::milliseconds> wait) = 0;
    // The controller's Tick is due whenever descriptor is readable; none to watch nothing.
    virtual void WatchDescriptor(std::optional<int> descriptor) = 0;
    // Called on a plug-in's thread after it posted to the host's queue: asks the native loop for
    // one turn, which calls the controller's Woken. Quick and safe from any thread.
    virtual void Wake() = 0;
    // Shows a message box modal to the window; returns its answer once it has closed.
    virtual int RunBox(const host::MessageBoxRecord& box) = 0;
    // Closes the open box as its OK button would.
    virtual void CloseBox() = 0;
    // Takes the window down at once; the native loop then ends.
    virtual void Close() = 0;
};

// The window's rules, whichever toolkit shows it: the panel's input through the input adapter,
// the live loop's hookup and its next turn, the title, the message box's modality (the host's
// queue held while a box is open, the size it defers, closing it counting as input), and
// quitting, also with a box open. A native window hands it the toolkit's events already in the
// host's terms (view units, the host's keys and modifiers) and shows what it is asked to.
class WindowController {
public:
    // announceReady: prints "painted WxH" on standard error once each new size is on the screen.
    WindowController(HostSession& session, LiveFeed& live, std::size_t skippedOnLoad,
                     bool announceReady);
    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;
    ~WindowController() { Detach(); }

    // Whether NELVARA_WINDOW_READY=1 in the environment asks for "painted WxH" announcements.
    static bool AnnouncesReady();

    // The native window is made and about to be shown: the title, the live loop's holds and
    // wake-up, and the boxes it presents from now on.
    void Open(NativeWindow& native);
    // The native window has closed: the host's box presenter and the live loop's wake-up are
    // let go, and nothing more is asked of the native window.
    void Detach();

    // Input, in view units. The rows may change, so each of them counts as the user's input.
    void Press(PointT<float> at, InputModifiers modifiers, int clickCount);
    void Release(PointT<float> at);
    // dragging: the click button is held, so the motion is the user's work with the panel.
    void Motion(PointT<float> at, bool dragging);
    void Wheel(float dx, float dy, InputModifiers modifiers);
    // A key the key table maps; Quit quits.
    void Key(const KeyAction& action, InputModifiers modifiers);
    // The window's client area has this size in view units; while a box is open the panel hears
    // of it once the box has closed.
    void Resize(int width, int height);

    // The loop's turn: the live loop ticked, the title counted again, the next turn set.
    void Tick();
    // A plug-in posted: the title counts it, the next turn is set anew.
    void Woken();

    // Closes the open box first, as its OK would, then the window.
    void Quit();
    // The user asks the window to close: true when it may close now; with a box open the box
    // closes first and the window after it.
    bool CloseRequested();
    bool Quitting() const noexcept { return quitting; }

    // Whether a paint of a new size has been drawn that is still to be announced; true once.
    bool TakeReadyAnnouncement();
    // Prints "painted WxH" for the frame's size.
    void AnnounceReady() const;

private:
    // The host's presenter: the box over the open window.
    static int Present(const host::MessageBoxRecord& box, int defaultResult);
    int Present(const host::MessageBoxRecord& box);
    void ApplySize(int width, int height);
    void Changed();
    // After anything the user did: the pause after input starts again, and the loop's next
    // turn is set anew (the selection may have changed).
    void Input();
    void UpdateTitle();
    void WatchFile();
    void Reschedule();

    static WindowController* current;  // the controller whose window shows the host's boxes

    HostSession& session;
    LiveFeed& live;
    InputAdapter input;
    std::size_t skippedOnLoad;  // lines of the events file skipped as it was read
    bool announceReady;
    NativeWindow* native = nullptr;
    bool readyPending = false;
    bool quitting = false;
    std::optional<std::pair<int, int>> deferredSize;
    std::string title;
    std::optional<int> watched;
};

}  // namespace app::window
