#pragma once

#include <boost/function.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <new>
#include <typeinfo>

#include "host/core/Allocator.h"
#include "host/core/HostApi.h"
#include "host/core/ImmutableString.h"

using MessageID = std::uint32_t;

// A stable 32-bit id for a message type, from its decorated run-time type name: the same name
// gives the same id in the host and in every module. Never 0, which callers use for "not yet".
HOST_API MessageID HashMessageTypeNameToMessageID(const char* decoratedTypeName);

namespace host {
// The same id, for the host's own messages: not a module's call, so not recorded.
HOST_API MessageID MessageTypeID(const char* decoratedTypeName) noexcept;
}  // namespace host

// A message: an id by which receivers tell message types apart, a copy, and a deferred
// broadcast that can be run later from the host's UI queue.
class Message {
public:
    explicit Message(MessageID id) noexcept : id(id) {}
    Message(const Message&) noexcept = default;
    Message& operator=(const Message&) noexcept = default;
    virtual ~Message() = default;

    MessageID GetID() const noexcept { return id; }

    // A heap copy from the host's allocator, or null when no memory is to be had.
    virtual Message* Copy() const = 0;
    // A function that, each time it is called, broadcasts a copy of this message on station.
    virtual boost::function<void()> DeferredBroadcast(const ImmutableString& station) const = 0;

private:
    MessageID id;
};

// Heap objects of T come from the host's allocator, which is told the size on both ways.
template <class T>
class Allocated {
public:
    static void* operator new(std::size_t size) {
        void* block = Allocator::Allocate(size);
        if (!block) throw std::bad_alloc();
        return block;
    }
    static void* operator new(std::size_t size, void* place) noexcept { return place; }
    static void operator delete(void* block, std::size_t size) noexcept {
        Allocator::Dispose(block, size);
    }
    static void operator delete(void*, void*) noexcept {}
};

namespace StationUtils {
HOST_API void BroadcastMessage(const ImmutableString& station, const Message& message);
}

// The object a deferred broadcast shares: the copy of the message and the station.
template <class T>
class MessageCallbackImpl {
public:
    MessageCallbackImpl(const T& message, const ImmutableString& station)
        : message(message), station(station) {}
    void operator()() const { StationUtils::BroadcastMessage(station, message); }

private:
    T message;
    ImmutableString station;
};

// The base of every concrete message type T. The id of T is computed on first use from T's
// decorated type name and cached in one variable per module (0 = not computed yet).
template <class T>
class MessageImpl : public Message, public Allocated<T> {
public:
    MessageImpl() : Message(TypeID()) {}
    MessageImpl(const MessageImpl&) noexcept = default;
    // A message of type T whose id the host has taken itself.
    explicit MessageImpl(MessageID id) noexcept : Message(id) {}

    using Allocated<T>::operator new;
    using Allocated<T>::operator delete;

    static MessageID TypeID() {
        if (cachedID == 0) cachedID = HashMessageTypeNameToMessageID(typeid(T).name());
        return cachedID;
    }

    // Message:
    Message* Copy() const override {
        void* block = Allocator::Allocate(sizeof(T));
        if (!block) return nullptr;
        return ::new (block) T(static_cast<const T&>(*this));
    }
    boost::function<void()> DeferredBroadcast(const ImmutableString& station) const override {
        auto callback = boost::allocate_shared<MessageCallbackImpl<T>>(
            host::HostAllocator<MessageCallbackImpl<T>>(), static_cast<const T&>(*this), station);
        return [callback] { (*callback)(); };
    }

private:
    static inline MessageID cachedID = 0;
};
