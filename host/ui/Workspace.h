#pragma once

#include "host/core/HostApi.h"

namespace host {
class Host;
}

class SupplierInterface;

// The host workspace: what the frames and panels share, such as the drawing supplier that fonts
// are made for.
class HOST_API Workspace {
public:
    // The current host's.
    static Workspace& Instance();

    Workspace* GetPtr() noexcept { return this; }
    SupplierInterface* GetDrawSupplier();

    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

private:
    friend class host::Host;
    Workspace() = default;
};
