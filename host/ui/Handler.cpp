/*
 * Holds the identity a panel handler is built with and supplies the answers used when a derived
 * handler overrides nothing. Factories go into the shared registry under a handler id, while the
 * navigation hooks record the call and decline it.
 */
#include "host/ui/Handler.h"

#include "host/core/CallLog.h"
#include "host/registry/Registry.h"

// defaultTag is converted once here, so GetHandlerTag can return a reference that lasts as long as
// the handler. A null project is accepted and recorded as the text null.
Handler::Handler(const UString& id, InterfaceRef<IProject> project, const UString& handlerID)
    : id(id), project(project), handlerID(handlerID), defaultTag(host::ToUTF8(handlerID)) {
    host::RecordCall("Handler::Handler", [&] {
        return host::CallArgs{{"id", host::ToUTF8(id)},
                              {"handlerID", host::ToUTF8(handlerID)},
                              {"project", project ? host::ObjectName(project.Get()) : "null"}};
    });
}

Handler::~Handler() = default;

void Handler::RegisterFactory(const UString& handlerID, Factory factory) {
    host::RecordCall("Handler::RegisterFactory",
                     [&] { return host::CallArgs{{"handlerID", host::ToUTF8(handlerID)}}; });
    host::Registry::Instance().AddHandlerFactory(handlerID, factory);
}

// A handler that names no tag of its own is known by its handler id.
const std::string& Handler::GetHandlerTag() { return defaultTag; }

bool Handler::AllowClose() { return true; }

// False means the command was not taken. The recording sits in this default, so an override that
// does not call it skips the record.
bool Handler::OnSelectFindBox(const Command& command) {
    host::RecordCall("Handler::OnSelectFindBox",
                     [&] { return host::CallArgs{{"id", std::int64_t{command.GetID()}}}; });
    return false;
}

bool Handler::OnSelectNextPanel(const Command& command) {
    host::RecordCall("Handler::OnSelectNextPanel",
                     [&] { return host::CallArgs{{"id", std::int64_t{command.GetID()}}}; });
    return false;
}

bool Handler::OnSelectPreviousPanel(const Command& command) {
    host::RecordCall("Handler::OnSelectPreviousPanel",
                     [&] { return host::CallArgs{{"id", std::int64_t{command.GetID()}}}; });
    return false;
}
