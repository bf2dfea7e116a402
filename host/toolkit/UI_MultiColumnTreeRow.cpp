#include "host/toolkit/UI_MultiColumnTreeRow.h"

#include <new>

#include "host/core/Allocator.h"
#include "host/core/CallLog.h"

boost::intrusive_ptr<UI_Container> UI_MultiColumnTreeRow::GetCellView(int column) const {
    host::RecordCall("GetCellView", [&] {
        return host::CallArgs{{"row", host::ObjectName(this)}, {"column", std::int64_t{column}}};
    });
    if (column < 0 || static_cast<std::size_t>(column) >= cells.size()) return nullptr;
    return cells[static_cast<std::size_t>(column)];
}

void UI_MultiColumnTreeRow::CellViews::Fill(std::size_t count) {
    clear();
    if (count == 0) return;
    void* raw = Allocator::Allocate(kHeader + count * sizeof(CellView));
    if (!raw) throw std::bad_alloc();
    auto* views = reinterpret_cast<CellView*>(static_cast<unsigned char*>(raw) + kHeader);
    std::size_t made = 0;
    try {
        for (; made < count; ++made) new (views + made) CellView(new UI_Container());
    } catch (...) {
        while (made > 0) views[--made].~CellView();
        Allocator::Dispose(raw, kHeader + count * sizeof(CellView));
        throw;
    }
    block = static_cast<std::size_t*>(raw);
    *block = count;
}

void UI_MultiColumnTreeRow::CellViews::Free() noexcept {
    const std::size_t count = *block;
    CellView* views = Views();
    for (std::size_t i = count; i > 0; --i) views[i - 1].~CellView();
    Allocator::Dispose(block, kHeader + count * sizeof(CellView));
    block = nullptr;
}
