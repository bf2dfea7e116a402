#pragma once

#include <stdexcept>
#include <string>

namespace app {

// A failure of the program's surroundings rather than of what the user asked: an output that
// cannot be written, a module that cannot be loaded. The message is the whole line shown to the
// user ("/dev/full: cannot write the PNG: No space left on device").
class EnvironmentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace app
