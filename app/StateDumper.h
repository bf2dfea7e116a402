#pragma once

#include <nlohmann/json.hpp>

namespace app {

class HostSession;

// The panel's state after the actions as one JSON document: its size and stacked height, its
// controls, the list with its columns and rows, and every message box shown. Rectangles are
// [left, top, right, bottom] in the panel's coordinates; texts are UTF-8.
class StateDumper {
public:
    static nlohmann::ordered_json Dump(const HostSession& session);
};

}  // namespace app
