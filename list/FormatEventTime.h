#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

#include "host/core/UString.h"

namespace Nelvara {

// The Time column's text for an event time: the locale's date, a space and the locale's time
// ("%x %X") under the process's global locale at the moment of the call. Not-a-date-time gives
// the empty text, the infinities "+infinity" and "-infinity". A time before 1900 has its full
// date even where the C runtime writes none for such a year (Windows').
UString FormatEventTime(const boost::posix_time::ptime& time);

}  // namespace Nelvara
