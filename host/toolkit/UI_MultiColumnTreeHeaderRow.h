#pragma once

#include <boost/intrusive_ptr.hpp>

#include "host/core/HostApi.h"
#include "host/core/UString.h"
#include "host/toolkit/UI_NodeBase.h"

class UI_MultiColumnTree;

// One column of a tree, as its header row hands it out; the tree owns it.
class UI_MultiColumnTreeColumn {
public:
    UI_MultiColumnTreeColumn(int index, float width) : index(index), width(width) {}

    int GetIndex() const noexcept { return index; }
    const UString& GetName() const noexcept { return name; }
    float GetWidth() const noexcept { return width; }

private:
    friend class UI_MultiColumnTree;
    friend class UI_MultiColumnTreeHeaderRow;

    int index;
    float width;
    UString name;
};

// The header of a tree: the column names, widths and separators above the rows. Constructing
// one attaches it to its tree, which keeps it as a child and gives it back by GetHeaderRow.
class HOST_API UI_MultiColumnTreeHeaderRow : public UI_Node {
public:
    explicit UI_MultiColumnTreeHeaderRow(const boost::intrusive_ptr<UI_MultiColumnTree>& tree);

    // Null for a column the tree does not have.
    UI_MultiColumnTreeColumn* GetColumnAt(int k) const;
    void SetColumnName(UI_MultiColumnTreeColumn* column, const UString& name);
    void SetColumnWidth(UI_MultiColumnTreeColumn* column, float width);
    void ShowSortIndicator(bool show);
    bool IsSortIndicatorShown() const noexcept { return sortIndicator; }
    float GetDesiredHeight() const;

    static constexpr float kDesiredHeight = 20.0f;

    // UI_NodeBase:
    void UI_Draw(Inkvane* context) const override;

protected:
    ~UI_MultiColumnTreeHeaderRow() override = default;

private:
    friend class UI_MultiColumnTree;

    UI_MultiColumnTree* tree;  // null once the tree is gone
    bool sortIndicator = true;
};
