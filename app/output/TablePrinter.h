#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace app {

class HostSession;

// The terminal view of the panel: the rows in view as a table (severity word, time, text), then
// the caption and text of every message box shown. No text can steer the terminal: control
// characters and the backslash are printed as escapes.
class TablePrinter {
public:
    using Sink = std::function<void(std::string_view)>;

    static void Print(const HostSession& session, const Sink& out);
    // The rows from index first on, one line each as in the table, for a terminal that follows
    // the list as it grows; a row out of view is read without scrolling the list. Returns the
    // row count.
    static std::size_t PrintRows(const HostSession& session, std::size_t first, const Sink& out);

    // utf8 with C0 and C1 control characters, DEL and the backslash escaped ("\u001b", "\t",
    // "\\"); line breaks stay lines with keepLineBreaks ("\r\n" among them), else are "\n".
    static std::string Escaped(std::string_view utf8, bool keepLineBreaks);
};

}  // namespace app
