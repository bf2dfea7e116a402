#pragma once

#include "host/core/HostApi.h"

namespace host {

// Puts standard output in binary mode, so that what a program writes there reaches the reader
// byte for byte: Windows would otherwise turn each "\n" into "\r\n". Nothing to do elsewhere.
HOST_API void MakeStandardOutputBinary();

}  // namespace host
