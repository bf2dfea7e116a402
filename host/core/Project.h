#pragma once

#include <atomic>
#include <string>

#include "host/core/InterfaceRef.h"

namespace host {

// The host's project object. Its count starts at 1 for the host's own reference; it is
// deleted when the count reaches 0.
class Project final : public IProject {
public:
    static Project* Create(std::string name);

    void AddRef() noexcept override { refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept override {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    const char* GetProjectName() const noexcept override { return name.c_str(); }
    int RefCount() const noexcept { return refs.load(); }

private:
    explicit Project(std::string name) : name(std::move(name)) {}
    ~Project() override = default;

    std::atomic<int> refs{1};
    std::string name;
};

inline Project* Project::Create(std::string name) {
    return new Project(std::move(name));
}

}  // namespace host
