#include "app/feed/QuickEventLineParser.h"

// The build without a fast JSON parser: it declines every line, which then goes to
// EventLineParser.
namespace app {

struct QuickEventLineParser::Impl {};

QuickEventLineParser::QuickEventLineParser() : impl(nullptr) {}
QuickEventLineParser::~QuickEventLineParser() = default;

bool QuickEventLineParser::Available() noexcept {
    return false;
}

bool QuickEventLineParser::TryParse(std::string_view, ReportedEvent&) {
    return false;
}

}  // namespace app
