#include "list/FormatEventTime.h"

#include <boost/date_time/posix_time/posix_time_io.hpp>
#include <cstring>
#include <locale>
#include <sstream>

namespace Nelvara {

UString FormatEventTime(const boost::posix_time::ptime& time) {
    std::ostringstream stream(std::ios_base::out);
    if (!time.is_not_a_date_time()) {
        // The locale that receives the facet owns it (reference count 0) and deletes it.
        auto* facet = new boost::posix_time::time_facet();
        facet->format("%x %X");
        stream.exceptions(std::ios_base::failbit);
        stream.imbue(std::locale(std::locale(), facet));
        stream << time;
    }
    const std::string text = stream.str();
    return AsciiToUTF16(text.c_str(), std::strlen(text.c_str()));
}

}  // namespace Nelvara
