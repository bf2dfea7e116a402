#pragma once

namespace app {

// The cores this process may run on: those of its affinity where the system has one (a process
// started under taskset, or in a container limited to some cores), else every core. At least
// one. One source per platform implements it.
class UsableCores {
public:
    static unsigned Count() noexcept;
};

}  // namespace app
