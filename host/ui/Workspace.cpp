#include "host/ui/Workspace.h"

#include "host/core/Host.h"
#include "host/draw/SupplierInterface.h"

Workspace& Workspace::Instance() {
    return host::Host::Current().TheWorkspace();
}

SupplierInterface* Workspace::GetDrawSupplier() {
    return host::DrawSupplier::Default();
}
