#pragma once

#include <boost/date_time/posix_time/posix_time.hpp>
#include <string>

#include "host/core/Allocator.h"
#include "host/core/CallLog.h"
#include "host/core/Environment.h"
#include "host/core/Localizer.h"
#include "host/draw/Geometry.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/UIQueue.h"
#include "host/toolkit/TreeProbe.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/ui/MessageBox.h"
#include "host/ui/WindowRegistry.h"
#include "tests/HostTestSupport.h"

namespace paneltest {

using testsupport::MakeEvent;
using testsupport::ResetHost;

// One information event, two warnings and three errors: under each filter value the number of
// rows tells the value (0 shows 6, 1 shows 1, 2 shows 2, 3 shows 3). The first error has details.
inline void ReportMixedEvents() {
    host::EventBuffer::Instance().ReportAll({
        MakeEvent(3, u"disk full", u"sector 7"),
        MakeEvent(2, u"slow render"),
        MakeEvent(1, u"plug-in loaded"),
        MakeEvent(3, u"codec missing"),
        MakeEvent(2, u"dropped frame"),
        MakeEvent(3, u"out of memory"),
    });
    host::UIQueue::Instance().Pump();
}

inline std::string ToString(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// Position of the first recorded call named name from index from on, or -1.
inline long IndexOf(const std::vector<host::HostCall>& calls, const std::string& name,
                    std::size_t from = 0) {
    for (std::size_t i = from; i < calls.size(); ++i) {
        if (calls[i].name == name) return static_cast<long>(i);
    }
    return -1;
}

}  // namespace paneltest
