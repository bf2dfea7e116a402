/*
 * Lets a plug-in report events through a table of C function pointers. The constructor fills the
 * table and stores the object's own address in it; calls hand the table back, and ReportAt
 * recovers the object from that address. A report that passes the checks goes into the host's
 * event buffer, and the plug-in gets a result code.
 */
#include "app/plugin/PluginReporter.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <new>
#include <string_view>

#include "app/feed/EventLineParser.h"
#include "host/events/EventBuffer.h"

namespace app {
namespace {

// A decoded length of zero marks a malformed sequence and ends the walk.
bool ValidUTF8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t length = host::DecodeUTF8At(text, i, cp);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace

PluginReporter::PluginReporter() {
    reporter.size = sizeof(NelvaraReporter);
    reporter.version = NELVARA_PLUGIN_VERSION;
    reporter.report = &PluginReporter::Report;
    reporter.report_at = &PluginReporter::ReportAt;
    reporter.host = this;
}

int PluginReporter::Report(const NelvaraReporter* self, int type, const char* text,
                           const char* details) noexcept {
    return ReportAt(self, type, nullptr, text, details);
}

// Nothing may leave through the C interface: every failure is a code.
int PluginReporter::ReportAt(const NelvaraReporter* self, int type, const char* time,
                             const char* text, const char* details) noexcept {
    // Comes first because the next lines read through self and host; a null in either gets the
    // same code as a null text.
    if (!self || !self->host || !text) return NELVARA_REPORT_NO_TEXT;
    PluginReporter& owner = *static_cast<PluginReporter*>(self->host);
    if (owner.stopped.load()) return NELVARA_REPORT_STOPPED;
    try {
        const std::string_view textBytes(text);
        const std::string_view detailsBytes = details ? std::string_view(details) : "";
        // Checked before the time, so a report with both bad text and a bad time gets
        // NELVARA_REPORT_BAD_UTF8.
        if (!ValidUTF8(textBytes) || !ValidUTF8(detailsBytes)) return NELVARA_REPORT_BAD_UTF8;
        SDKErrors::Event event;
        event.type = type;
        if (time) {
            const auto parsed = EventLineParser::ParseTime(time);
            if (!parsed) return NELVARA_REPORT_BAD_TIME;
            event.time = *parsed;
        } else {
            event.time = boost::posix_time::microsec_clock::local_time();
        }
        event.text = host::FromUTF8(textBytes);
        event.details = host::FromUTF8(detailsBytes);
        host::EventBuffer::Instance().Report(std::move(event));
        // Counted after the buffer call, so a report that threw on the way is not in Reported().
        owner.reported.fetch_add(1);
        return NELVARA_REPORT_OK;
    } catch (const std::bad_alloc&) {
        return NELVARA_REPORT_NO_MEMORY;
    } catch (...) {
        return NELVARA_REPORT_HOST_FAULT;
    }
}

}  // namespace app
