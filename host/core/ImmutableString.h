#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "host/core/HostApi.h"

// The host's immutable shared string: cheap to copy (a static text is not copied at all, a
// dynamic one is shared by reference count) and compared by content. Names message stations.
class HOST_API ImmutableString {
public:
    ImmutableString() noexcept = default;
    explicit ImmutableString(std::string_view text);
    // Wraps a text with static storage duration without copying it.
    static ImmutableString CreateStatic(const char* text) noexcept;

    ImmutableString(const ImmutableString& other) noexcept;
    ImmutableString& operator=(const ImmutableString& other) noexcept;
    ImmutableString(ImmutableString&& other) noexcept;
    ImmutableString& operator=(ImmutableString&& other) noexcept;
    ~ImmutableString();

    std::string_view View() const noexcept { return {data, size}; }
    std::string ToString() const { return std::string(View()); }
    bool IsEmpty() const noexcept { return size == 0; }

    friend bool operator==(const ImmutableString& a, const ImmutableString& b) noexcept {
        return a.View() == b.View();
    }
    friend bool operator<(const ImmutableString& a, const ImmutableString& b) noexcept {
        return a.View() < b.View();
    }

private:
    struct Shared;
    void Release() noexcept;

    const char* data = "";
    std::size_t size = 0;
    Shared* shared = nullptr;
};

template <>
struct std::hash<ImmutableString> {
    std::size_t operator()(const ImmutableString& s) const noexcept {
        return std::hash<std::string_view>()(s.View());
    }
};
