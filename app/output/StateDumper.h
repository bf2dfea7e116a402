#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

namespace app {

class HostSession;

// The panel's state after the actions as one JSON document (docs/dump-schema.md): the schema
// number, its size and stacked height, its controls, the list with its columns and rows, and
// every message box shown. Rectangles are [left, top, right, bottom] in the panel's
// coordinates; texts are UTF-8.
class StateDumper {
public:
    // The document's layout version; it changes when a key changes meaning or goes.
    static constexpr int kSchema = 1;
    using Sink = std::function<void(std::string_view)>;

    // Writes the document to out part by part, as it is made.
    static void Write(const HostSession& session, const Sink& out);
    // The same document as one value.
    static nlohmann::ordered_json Dump(const HostSession& session);
};

}  // namespace app
