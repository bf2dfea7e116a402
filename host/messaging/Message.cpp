/*
 * Turns a type's run-time name into a message id. The entry for modules records the call, then
 * uses the host's own hash, so both get equal ids.
 */
#include "host/messaging/Message.h"

#include "host/core/CallLog.h"

MessageID HashMessageTypeNameToMessageID(const char* decoratedTypeName) {
    host::RecordCall("HashMessageTypeNameToMessageID", [&] {
        return host::CallArgs{{"name", std::string(decoratedTypeName)}};
    });
    return host::MessageTypeID(decoratedTypeName);
}

namespace host {

MessageID MessageTypeID(const char* decoratedTypeName) noexcept {
    // FNV-1a: simple, stable across builds and processes.
    std::uint32_t hash = 2166136261u;
    for (const char* p = decoratedTypeName; *p; ++p) {
        hash ^= static_cast<unsigned char>(*p);
        hash *= 16777619u;
    }
    // A hash of 0 becomes 1, because MessageImpl takes 0 for an id not yet computed.
    return hash == 0 ? 1 : hash;
}

}  // namespace host
