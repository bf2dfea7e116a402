#include "app/window/WindowController.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/session/HostSession.h"
#include "app/session/LiveFeed.h"
#include "app/window/WindowTitle.h"
#include "host/messaging/UIQueue.h"
#include "host/ui/MessageBox.h"

namespace app::window {
namespace {

// Held reports post nothing more; the title still counts them as they come.
constexpr std::chrono::milliseconds kTitleRefresh{250};

}  // namespace

WindowController* WindowController::current = nullptr;

WindowController::WindowController(HostSession& session, LiveFeed& live, std::size_t skippedOnLoad,
                                   bool announceReady)
    : session(session),
      live(live),
      input(session),
      skippedOnLoad(skippedOnLoad),
      announceReady(announceReady) {}

bool WindowController::AnnouncesReady() {
    const char* ready = std::getenv("NELVARA_WINDOW_READY");
    return ready && std::string(ready) == "1";
}

void WindowController::Open(NativeWindow& window) {
    native = &window;
    current = this;
    host::SetMessageBoxPresenter(Present);
    UpdateTitle();
    readyPending = announceReady;
    live.HoldForTheUser();
    live.WakeOnPost([&window] { window.Wake(); });
    WatchFile();
    Reschedule();
}

void WindowController::Detach() {
    if (!native) return;
    live.WakeOnPost(nullptr);
    host::SetMessageBoxPresenter(nullptr);
    if (current == this) current = nullptr;
    native = nullptr;
}

void WindowController::Press(PointT<float> at, InputModifiers modifiers, int clickCount) {
    const bool painted = input.Press(at, modifiers, clickCount);
    // The press may have opened a box, and the user may have quit from it.
    if (quitting) return;
    if (painted) Changed();
    Input();
}

void WindowController::Release(PointT<float> at) {
    const bool painted = input.Release(at);
    if (quitting) return;
    if (painted) Changed();
    Input();
}

void WindowController::Motion(PointT<float> at, bool dragging) {
    if (input.Motion(at)) Changed();
    // Only a drag is the user's work with the list; the pointer passing over is not.
    if (dragging && !quitting) Input();
}

void WindowController::Wheel(float dx, float dy, InputModifiers modifiers) {
    if (input.Wheel(dx, dy, modifiers)) Changed();
    Input();
}

void WindowController::Key(const KeyAction& action, InputModifiers modifiers) {
    if (action.kind == KeyAction::Kind::Quit) {
        Quit();
        return;
    }
    const bool painted = input.Key(action.key, modifiers);
    if (quitting) return;
    if (painted) Changed();
    Input();
}

void WindowController::Resize(int width, int height) {
    // The module is inside its box call while a box is open: the panel hears of the new size
    // once the box has closed.
    if (host::IsMessageBoxOpen()) {
        deferredSize = {width, height};
        return;
    }
    ApplySize(width, height);
}

void WindowController::ApplySize(int width, int height) {
    const Rect client = session.Frame().GetClientRect();
    if (client.Width() != width || client.Height() != height) input.Resize(width, height);
    readyPending = announceReady;
    Changed();
    Input();
}

void WindowController::Tick() {
    if (!native) return;
    if (live.Tick()) native->Redraw();
    UpdateTitle();
    // The follower may put a new descriptor in place (a file that came back), and standard
    // input that has ended has none left to watch.
    WatchFile();
    Reschedule();
}

void WindowController::Woken() {
    if (!native) return;
    UpdateTitle();
    Reschedule();
}

void WindowController::Quit() {
    quitting = true;
    if (!native) return;
    if (host::IsMessageBoxOpen()) {
        native->CloseBox();
    } else {
        native->Close();
    }
}

bool WindowController::CloseRequested() {
    if (!host::IsMessageBoxOpen()) return true;
    Quit();
    return false;
}

bool WindowController::TakeReadyAnnouncement() {
    return std::exchange(readyPending, false);
}

void WindowController::AnnounceReady() const {
    const Rect client = session.Frame().GetClientRect();
    std::fprintf(stderr, "painted %dx%d\n", client.Width(), client.Height());
    std::fflush(stderr);
}

int WindowController::Present(const host::MessageBoxRecord& box, int defaultResult) {
    return current && current->native ? current->Present(box) : defaultResult;
}

int WindowController::Present(const host::MessageBoxRecord& box) {
    // The host holds its queue while a box is open: the module's call is still running, so
    // nothing else of the module's runs until the box has closed. Reports go on arriving, the
    // followed file is still read, and what came is delivered together after.
    struct Held {
        explicit Held(DeliveryPacer& pump) : pump(pump) { pump.Hold(); }
        ~Held() { pump.Release(); }
        DeliveryPacer& pump;
    };
    int result = 0;
    {
        const Held held(live.Pacer());
        result = native->RunBox(box);
    }
    if (!native) return result;
    if (quitting) {
        native->Close();
        return result;
    }
    if (deferredSize) {
        const auto [width, height] = *std::exchange(deferredSize, std::nullopt);
        ApplySize(width, height);
    }
    // Closing the box is input too; what it held back is due once the pause has passed.
    Input();
    return result;
}

void WindowController::Changed() {
    if (!native) return;
    UpdateTitle();
    native->Redraw();
}

void WindowController::Input() {
    live.NoteInput();
    Reschedule();
}

void WindowController::UpdateTitle() {
    if (!native) return;
    std::string now = WindowTitle(CurrentTitleCounts(live, skippedOnLoad));
    if (now == title) return;
    title = std::move(now);
    native->SetTitle(title);
}

void WindowController::WatchFile() {
    const std::optional<int> descriptor = live.ChangeDescriptor();
    if (descriptor == watched) return;
    watched = descriptor;
    native->WatchDescriptor(descriptor);
}

void WindowController::Reschedule() {
    if (!native) return;
    using Clock = LiveFeed::Clock;
    const Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> due = live.NextDue();
    if (host::UIQueue::Instance().Pending() > 0) {
        due = std::min(due.value_or(Clock::time_point::max()), now + kTitleRefresh);
    }
    if (!due) {
        native->ScheduleTick(std::nullopt);
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - now);
    native->ScheduleTick(std::max(wait, std::chrono::milliseconds{0}));
}

}  // namespace app::window
