#pragma once

#include <boost/intrusive_ptr.hpp>
#include <cstddef>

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
// The class is final, so that the references the tree and its owner take on a row are counted
// without a virtual call.
class HOST_API UI_MultiColumnTreeRow final : public RefCountedObject {
public:
    UI_MultiColumnTreeRow(const UI_MultiColumnTreeRow&) = delete;
    UI_MultiColumnTreeRow& operator=(const UI_MultiColumnTreeRow&) = delete;

    // The cell view of column, or null when the column does not exist or the row is out of view.
    boost::intrusive_ptr<UI_Container> GetCellView(int column) const;

private:
    friend class UI_MultiColumnTree;
    friend class host::TreeDriver;

    using CellView = boost::intrusive_ptr<UI_Container>;

    // The cell views of a row in view, in one block with their count; a row out of view holds
    // a null pointer only.
    class CellViews {
    public:
        CellViews() noexcept = default;
        ~CellViews() { clear(); }
        CellViews(const CellViews&) = delete;
        CellViews& operator=(const CellViews&) = delete;

        std::size_t size() const noexcept { return block ? *block : 0; }
        bool empty() const noexcept { return !block; }
        const CellView& operator[](std::size_t i) const noexcept { return Views()[i]; }
        const CellView* begin() const noexcept { return block ? Views() : nullptr; }
        const CellView* end() const noexcept { return begin() + size(); }

        // Replaces the views with count fresh empty ones; throws std::bad_alloc.
        void Fill(std::size_t count);
        void clear() noexcept {
            if (block) Free();
        }

    private:
        void Free() noexcept;

        static constexpr std::size_t kHeader = sizeof(CellView);
        CellView* Views() const noexcept {
            return reinterpret_cast<CellView*>(reinterpret_cast<unsigned char*>(block) + kHeader);
        }

        std::size_t* block = nullptr;  // the count, then the views
    };

    static void* operator new(std::size_t size, UI_MultiColumnTreeRowArena& arena) {
        return arena.Place(size);
    }
    static void operator delete(void* row) noexcept { UI_MultiColumnTreeRowArena::Return(row); }
    static void operator delete(void* row, UI_MultiColumnTreeRowArena&) noexcept {
        UI_MultiColumnTreeRowArena::Return(row);
    }

    UI_MultiColumnTreeRow(UI_MultiColumnTree* tree, std::size_t index, bool expanded)
        : expanded(expanded), tree(tree), index(index) {}
    ~UI_MultiColumnTreeRow() override = default;

    // The flags first: they fill the room the count leaves in the base.
    bool expanded;
    bool selected = false;
    bool inView = false;
    UI_MultiColumnTree* tree;  // null once the tree has let the row go
    std::size_t index;
    CellViews cells;
};

// A row's references are counted without a virtual call: the class is final.
inline void intrusive_ptr_add_ref(const UI_MultiColumnTreeRow* row) noexcept {
    row->AddRef();
}
inline void intrusive_ptr_release(const UI_MultiColumnTreeRow* row) noexcept {
    row->Release();
}
