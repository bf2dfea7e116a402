#include "host/core/StandardOutput.h"

namespace host {

// POSIX streams have no text mode.
void MakeStandardOutputBinary() {}

}  // namespace host
