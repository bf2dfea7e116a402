#pragma once

#include <boost/intrusive_ptr.hpp>

#include "host/core/Allocator.h"

// The host's reference-counting interface, a virtual base of every counted toolkit object.
class RefCountedInterface {
public:
    virtual void AddRef() const noexcept = 0;
    virtual void Release() const noexcept = 0;
    virtual int GetRefCount() const noexcept = 0;

protected:
    virtual ~RefCountedInterface() = default;
};

// Implements the counting; the object deletes itself when its last reference goes. Toolkit
// objects live on the UI thread only, so the count is a plain integer.
class RefCountedObject : public virtual RefCountedInterface, public host::HostAllocated {
public:
    RefCountedObject() = default;
    RefCountedObject(const RefCountedObject&) = delete;
    RefCountedObject& operator=(const RefCountedObject&) = delete;

    // RefCountedInterface:
    void AddRef() const noexcept override { ++refCount; }
    void Release() const noexcept override {
        if (--refCount == 0) delete this;
    }
    int GetRefCount() const noexcept override { return refCount; }

protected:
    ~RefCountedObject() override = default;

private:
    mutable int refCount = 0;
};

inline void intrusive_ptr_add_ref(const RefCountedInterface* object) noexcept {
    object->AddRef();
}
inline void intrusive_ptr_release(const RefCountedInterface* object) noexcept {
    object->Release();
}
