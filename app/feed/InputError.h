#pragma once

#include <stdexcept>
#include <string>

namespace app {

// Bad input from the command line or an events file: the message is the whole line shown to the
// user ("events.jsonl:3: field \"type\" must be a 32-bit integer").
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace app
