#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "host/core/HostApi.h"

// A counted host interface: the project and the other host services a module holds.
class ICountedInterface {
public:
    virtual void AddRef() noexcept = 0;
    virtual void Release() noexcept = 0;

protected:
    virtual ~ICountedInterface() = default;
};

namespace host {

struct InterfaceRefStats {
    std::int64_t adds = 0;
    std::int64_t releases = 0;
};

// A host's count of the adds and releases InterfaceRefs make, so tests can check that they
// balance.
struct InterfaceRefCounts {
    std::atomic<std::int64_t> adds{0};
    std::atomic<std::int64_t> releases{0};
    InterfaceRefStats Stats() const noexcept { return {adds.load(), releases.load()}; }
};

// Every add and release an InterfaceRef makes in the current host.
HOST_API InterfaceRefStats GetInterfaceRefStats() noexcept;
HOST_API void CountInterfaceAdd() noexcept;
HOST_API void CountInterfaceRelease() noexcept;

}  // namespace host

// The host's counted reference to an interface. Copying adds one reference, destroying releases
// one; an empty reference touches no interface. Moving transfers the reference.
template <class T>
class InterfaceRef {
public:
    InterfaceRef() noexcept = default;
    // Takes a new reference to the interface.
    explicit InterfaceRef(T* object) noexcept : object(object) { Add(); }
    InterfaceRef(const InterfaceRef& other) noexcept : object(other.object) { Add(); }
    InterfaceRef(InterfaceRef&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    InterfaceRef& operator=(InterfaceRef other) noexcept {
        std::swap(object, other.object);
        return *this;
    }
    ~InterfaceRef() { Drop(); }

    T* Get() const noexcept { return object; }
    T* operator->() const noexcept { return object; }
    explicit operator bool() const noexcept { return object != nullptr; }
    void Reset() noexcept {
        Drop();
        object = nullptr;
    }

private:
    void Add() noexcept {
        if (object) {
            object->AddRef();
            host::CountInterfaceAdd();
        }
    }
    void Drop() noexcept {
        if (object) {
            host::CountInterfaceRelease();
            object->Release();
        }
    }

    T* object = nullptr;
};

// The host's project, as a handler receives it.
class IProject : public ICountedInterface {
public:
    virtual const char* GetProjectName() const noexcept = 0;
};
