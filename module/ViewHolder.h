#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "host/core/Allocator.h"

namespace Nelvara {

// The handler's shared-ownership holder of its panel: the panel and a 32-bit use count in a
// block of its own from the host's allocator. It is never copied, so in practice it is the
// panel's only owner; the count is decremented atomically all the same.
template <class T>
class ViewHolder {
public:
    ViewHolder() noexcept = default;
    ViewHolder(const ViewHolder&) = delete;
    ViewHolder& operator=(const ViewHolder&) = delete;
    ~ViewHolder() { Release(view, count); }

    // Holds view from now on; the previously held view is released after, and deleted when its
    // count reaches zero. When no count block can be had, view is deleted, the holder keeps what
    // it held, and std::bad_alloc propagates.
    void Store(T* newView) {
        std::int32_t* newCount = nullptr;
        if (newView) {
            newCount = static_cast<std::int32_t*>(Allocator::Allocate(sizeof(std::int32_t)));
            if (!newCount) {
                delete newView;
                throw std::bad_alloc();
            }
            *newCount = 1;
        }
        T* oldView = view;
        std::int32_t* oldCount = count;
        view = newView;
        count = newCount;
        Release(oldView, oldCount);
    }

    T* Get() const noexcept { return view; }
    explicit operator bool() const noexcept { return view != nullptr; }

private:
    static void Release(T* oldView, std::int32_t* oldCount) noexcept {
        if (!oldCount) return;
        if (std::atomic_ref<std::int32_t>(*oldCount).fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete oldView;
            Allocator::Dispose(oldCount, sizeof(std::int32_t));
        }
    }

    T* view = nullptr;
    // Kept by hand, not by std::shared_ptr: the module's panel count is a 32-bit integer in a
    // 4-byte block of its own from the host's allocator, allocated when a panel is stored and
    // returned when it is deleted, whereas a shared_ptr's control block is larger and comes
    // from operator new.
    std::int32_t* count = nullptr;
};

}  // namespace Nelvara
