#include "host/ui/MessageBox.h"

#include "host/core/CallLog.h"

namespace {

std::vector<host::MessageBoxRecord>& Shown() {
    static std::vector<host::MessageBoxRecord> boxes;
    return boxes;
}

host::MessageBoxPresenter presenter = nullptr;
int openBoxes = 0;

// Counts a box as open while its presenter runs, even if the presenter throws.
class OpenBox {
public:
    OpenBox() noexcept { ++openBoxes; }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
    ~OpenBox() { --openBoxes; }
};

}  // namespace

int MessageBoxW(const UString& text, const UString& caption, unsigned flags, int defaultResult) {
    host::RecordCall("MessageBoxW", [&] {
        return host::CallArgs{{"text", host::ToUTF8(text)},
                              {"caption", host::ToUTF8(caption)},
                              {"flags", std::int64_t{flags}},
                              {"default", std::int64_t{defaultResult}}};
    });
    const host::MessageBoxRecord box{caption, text, flags};
    Shown().push_back(box);
    if (!presenter) return defaultResult;
    const OpenBox open;
    return presenter(box, defaultResult);
}

namespace host {

std::vector<MessageBoxRecord> MessageBoxes() {
    return Shown();
}

bool IsMessageBoxOpen() noexcept {
    return openBoxes > 0;
}
void ClearMessageBoxes() {
    Shown().clear();
}
void SetMessageBoxPresenter(MessageBoxPresenter p) {
    presenter = p;
}

}  // namespace host
