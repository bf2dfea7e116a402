#pragma once

#include "host/core/HostApi.h"
#include "host/draw/SupplierInterface.h"

namespace host {
class Host;
}

// The host workspace: what the frames and panels share, such as the drawing supplier that fonts
// are made for.
class HOST_API Workspace {
public:
    // The current host's.
    static Workspace& Instance();

    Workspace* GetPtr() noexcept { return this; }
    SupplierInterface* GetDrawSupplier() noexcept { return &supplier; }
    host::DrawSupplier& Supplier() noexcept { return supplier; }

    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

private:
    friend class host::Host;
    Workspace() = default;

    host::DrawSupplier supplier;
};
