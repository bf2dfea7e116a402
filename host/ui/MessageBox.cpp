#include "host/ui/MessageBox.h"

#include "host/core/CallLog.h"

namespace {

std::vector<host::MessageBoxRecord>& Shown() {
    static std::vector<host::MessageBoxRecord> boxes;
    return boxes;
}

host::MessageBoxPresenter presenter = nullptr;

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
    return presenter ? presenter(box, defaultResult) : defaultResult;
}

namespace host {

std::vector<MessageBoxRecord> MessageBoxes() { return Shown(); }
void ClearMessageBoxes() { Shown().clear(); }
void SetMessageBoxPresenter(MessageBoxPresenter p) { presenter = p; }

}  // namespace host
