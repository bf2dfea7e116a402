#pragma once

#include <boost/date_time/posix_time/posix_time.hpp>
#include <functional>
#include <vector>

#include "host/core/Allocator.h"
#include "host/core/CallLog.h"
#include "host/core/Environment.h"
#include "host/core/Localizer.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/UIQueue.h"
#include "host/ui/MessageBox.h"
#include "host/ui/WindowRegistry.h"

// What the suites that drive the module in the substitute host share.
namespace testsupport {

// Puts back every piece of global host state a test may touch: an English host of the plain
// edition with an empty buffer, nothing queued, no boxes, no windows, no catalogue, no failure
// planned and nothing recorded.
inline void ResetHost() {
    host::CallLog::StopRecording();
    host::CallLog::ClearFailure();
    host::AllocatorControl::ClearFailure();
    host::EventBuffer::Instance().Clear();
    host::UIQueue::Instance().Pump();
    host::ClearMessageBoxes();
    host::ClearWindowRegistry();
    host::ClearCatalogue();
    host::SetApplicationType(0);
    host::SetPrimaryLanguageID(kLanguage_English);
    host::SetUITextSize(host::kDefaultUITextSize);
    host::CallLog::Clear();
}

// An event at 6 May 2024, 07:08:09 ("05/06/24 07:08:09" under the classic locale).
inline SDKErrors::Event MakeEvent(int type, const char16_t* text, const char16_t* details = u"") {
    SDKErrors::Event e;
    e.type = type;
    e.time = boost::posix_time::ptime(boost::gregorian::date(2024, 5, 6),
                                      boost::posix_time::time_duration(7, 8, 9));
    e.text = text;
    e.details = details;
    return e;
}

// The host calls that action makes, in order.
inline std::vector<host::HostCall> Recorded(const std::function<void()>& action) {
    host::CallLog::Clear();
    host::CallLog::StartRecording();
    action();
    host::CallLog::StopRecording();
    return host::CallLog::Calls();
}

}  // namespace testsupport
