#pragma once

#include <ostream>

namespace app {

class HostSession;

// The terminal view of the panel: the rows in view as a table (severity word, time, text), then
// the caption and text of every message box shown.
class TablePrinter {
public:
    static void Print(const HostSession& session, std::ostream& out);
};

}  // namespace app
