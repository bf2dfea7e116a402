#pragma once

#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <cstdint>

#include "host/core/HostApi.h"
#include "host/toolkit/UI_Container.h"
#include "host/toolkit/UI_MultiColumnTreeRowArena.h"

class UI_MultiColumnTree;
namespace host {
class TreeProbe;
}

// One row of a multi-column tree. A tree may hold a million of them, so a row is one small
// object with no virtual table: a count, its flags and its cell views, which exist only while
// the row is in the tree's viewport and are fresh and empty each time it enters. Rows live in
// their tree's row arena, in row order; the arena knows a row's index and tree from its slot.
// The count is of the references held outside the tree: the tree's own hold is that the arena
// has the row, so a row is ended when its count is zero and the tree has let it go.
class HOST_API UI_MultiColumnTreeRow final {
public:
    UI_MultiColumnTreeRow(const UI_MultiColumnTreeRow&) = delete;
    UI_MultiColumnTreeRow& operator=(const UI_MultiColumnTreeRow&) = delete;

    // The cell view of column, or null when the column does not exist or the row is out of view.
    boost::intrusive_ptr<UI_Container> GetCellView(int column) const;

private:
    friend class UI_MultiColumnTree;
    friend class UI_MultiColumnTreeRowArena;
    friend class host::TreeProbe;
    friend void intrusive_ptr_add_ref(const UI_MultiColumnTreeRow* row) noexcept;
    friend void intrusive_ptr_release(const UI_MultiColumnTreeRow* row) noexcept;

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

    explicit UI_MultiColumnTreeRow(bool expanded) noexcept : expanded(expanded) {}
    ~UI_MultiColumnTreeRow() = default;

    // Toolkit objects live on the UI thread only, so the count is a plain integer.
    mutable std::uint32_t refCount = 0;
    bool expanded;
    bool selected = false;
    bool inView = false;
    // Whether the arena still has the row, so that a count going to zero settles the usual case
    // (a tree's row whose last outside reference goes) without a call. In the count's padding.
    bool held = true;
    CellViews cells;
};

static_assert(sizeof(void*) != 8 || sizeof(UI_MultiColumnTreeRow) == 16);

inline void intrusive_ptr_add_ref(const UI_MultiColumnTreeRow* row) noexcept {
    ++row->refCount;
}
inline void intrusive_ptr_release(const UI_MultiColumnTreeRow* row) noexcept {
    if (--row->refCount == 0 && !row->held) UI_MultiColumnTreeRowArena::Unreferenced(row);
}
