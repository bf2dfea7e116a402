#pragma once

#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <vector>

#include "host/core/HostApi.h"
#include "host/core/RefCounted.h"
#include "host/toolkit/UI_Container.h"
#include "host/toolkit/UI_MultiColumnTreeRowArena.h"

class UI_MultiColumnTree;
namespace host {
class TreeDriver;
}

// One row of a multi-column tree. A tree may hold a million of them, so a row is one small
// object: its cell views exist only while the row is in the tree's viewport, and are fresh and
// empty each time it enters. Rows live in their tree's row arena, in the order they were made.
class HOST_API UI_MultiColumnTreeRow : public RefCountedObject {
public:
    UI_MultiColumnTreeRow(const UI_MultiColumnTreeRow&) = delete;
    UI_MultiColumnTreeRow& operator=(const UI_MultiColumnTreeRow&) = delete;

    // The cell view of column, or null when the column does not exist or the row is out of view.
    boost::intrusive_ptr<UI_Container> GetCellView(int column) const;

protected:
    ~UI_MultiColumnTreeRow() override = default;

private:
    friend class UI_MultiColumnTree;
    friend class host::TreeDriver;

    using CellViews = std::vector<boost::intrusive_ptr<UI_Container>,
                                  host::HostAllocator<boost::intrusive_ptr<UI_Container>>>;

    static void* operator new(std::size_t size, UI_MultiColumnTreeRowArena& arena) {
        return arena.Place(size);
    }
    static void operator delete(void* row) noexcept { UI_MultiColumnTreeRowArena::Return(row); }
    static void operator delete(void* row, UI_MultiColumnTreeRowArena&) noexcept {
        UI_MultiColumnTreeRowArena::Return(row);
    }

    UI_MultiColumnTreeRow(UI_MultiColumnTree* tree, std::size_t index, bool expanded)
        : tree(tree), index(index), expanded(expanded) {}

    UI_MultiColumnTree* tree;  // null once the tree has let the row go
    std::size_t index;
    CellViews cells;
    bool expanded;
    bool selected = false;
    bool inView = false;
};
