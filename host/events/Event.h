#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <cstdint>

#include "host/core/UString.h"

namespace SDKErrors {

// One event a plug-in reported, as the host keeps it in its event buffer.
struct Event {
    std::int32_t type = 0;  // 1 information, 2 warning, 3 error; any other value has no severity
    std::uint64_t hostValue = 0;
    boost::posix_time::ptime time;
    UString text;
    UString details;
    bool hostFlag = false;
};

}  // namespace SDKErrors
