/*
 * Looks up the workspace through the current host at each call.
 */
#include "host/ui/Workspace.h"

#include "host/core/Host.h"

Workspace& Workspace::Instance() {
    return host::Host::Current().TheWorkspace();
}
