#pragma once

#include <string>

#include "host/core/Allocator.h"
#include "host/core/HostApi.h"
#include "host/core/InterfaceRef.h"
#include "host/core/UString.h"
#include "host/ui/CommandHandler.h"
#include "host/ui/TabViewCreator.h"

// A module's handler for one kind of panel in one project. The host makes it through the factory
// registered under its handler id, owns it, and deletes it through either base.
class HOST_API Handler : public CommandHandler, public TabViewCreator, public host::HostAllocated {
public:
    using Factory = Handler* (*)(const UString& id, InterfaceRef<IProject> project);

    // id is what the host gave the factory; the handler keeps its own reference to project.
    Handler(const UString& id, InterfaceRef<IProject> project, const UString& handlerID);
    ~Handler() override;

    // Records factory under handlerID; the registration is never withdrawn.
    static void RegisterFactory(const UString& handlerID, Factory factory);

    virtual const std::string& GetHandlerTag();
    virtual bool AllowClose();
    // The workspace's panel navigation commands; the defaults leave them to the workspace.
    virtual bool OnSelectFindBox(const Command& command);
    virtual bool OnSelectNextPanel(const Command& command);
    virtual bool OnSelectPreviousPanel(const Command& command);

    const UString& GetID() const noexcept { return id; }
    const UString& GetHandlerID() const noexcept { return handlerID; }
    const InterfaceRef<IProject>& GetProject() const noexcept { return project; }

private:
    UString id;
    InterfaceRef<IProject> project;
    UString handlerID;
    std::string defaultTag;
};
