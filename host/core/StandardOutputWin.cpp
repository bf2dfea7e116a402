/*
 * Switches standard output to binary mode through the C runtime's descriptor.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "host/core/StandardOutput.h"

namespace host {

void MakeStandardOutputBinary() {
    // Empties the buffer first, so earlier output is still written in the old mode.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace host
