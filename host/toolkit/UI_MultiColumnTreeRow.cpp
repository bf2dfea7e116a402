#include "host/toolkit/UI_MultiColumnTreeRow.h"

#include "host/core/CallLog.h"

boost::intrusive_ptr<UI_Container> UI_MultiColumnTreeRow::GetCellView(int column) const {
    host::RecordCall("GetCellView", [&] {
        return host::CallArgs{{"row", host::ObjectName(this)}, {"column", std::int64_t{column}}};
    });
    if (column < 0 || static_cast<std::size_t>(column) >= cells.size()) return nullptr;
    return cells[static_cast<std::size_t>(column)];
}
