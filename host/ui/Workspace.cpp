#include "host/ui/Workspace.h"

#include "host/draw/SupplierInterface.h"

Workspace& Workspace::Instance() {
    static Workspace workspace;
    return workspace;
}

SupplierInterface* Workspace::GetDrawSupplier() { return host::DrawSupplier::Default(); }
