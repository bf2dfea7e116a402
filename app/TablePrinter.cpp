#include "app/TablePrinter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/HostSession.h"
#include "app/RowReader.h"
#include "host/draw/Inkvane.h"
#include "host/toolkit/TreeDriver.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/ui/MessageBox.h"

namespace app {
namespace {

// Columns line up by code points; wide characters may push a line out a little.
std::size_t DisplayLength(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string Pad(const std::string& text, std::size_t width) {
    const std::size_t length = DisplayLength(text);
    return text + std::string(width > length ? width - length : 0, ' ');
}

std::string Joined(const Cell& cell) {
    std::string text;
    for (const CellItem& item : cell) {
        if (item.kind == CellItem::Kind::Text) text += item.text;
        if (item.kind == CellItem::Kind::Icon) text += RowReader::SeverityWord(item.decal);
    }
    // A row's texts are one line on the terminal.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

void TablePrinter::Print(const HostSession& session, std::ostream& out) {
    const UI_MultiColumnTree* tree = session.Tree();
    std::vector<std::vector<std::string>> lines;
    std::size_t total = 0, first = 0;
    if (tree) {
        const RowReader reader(session.LastPaint().GetSupplier());
        total = host::TreeDriver::RowCount(*tree);
        const auto [begin, end] = host::TreeDriver::VisibleRange(*tree);
        first = begin;
        for (std::size_t i = begin; i < end; ++i) {
            const RowState row = reader.Read(*tree, *host::TreeDriver::RowAt(*tree, i));
            std::vector<std::string> line{row.selected ? "*" : " "};
            for (const Cell& cell : row.cells) line.push_back(Joined(cell));
            lines.push_back(std::move(line));
        }
    }
    std::vector<std::string> header{" "};
    if (tree) {
        for (const std::string& name : host::TreeDriver::ColumnNames(*tree)) header.push_back(name);
    }
    std::vector<std::size_t> widths(header.size(), 0);
    for (std::size_t c = 0; c < header.size(); ++c) widths[c] = DisplayLength(header[c]);
    for (const auto& line : lines) {
        for (std::size_t c = 0; c < line.size() && c < widths.size(); ++c) {
            widths[c] = std::max(widths[c], DisplayLength(line[c]));
        }
    }
    const auto printLine = [&](const std::vector<std::string>& line) {
        std::string text;
        for (std::size_t c = 0; c < line.size() && c < widths.size(); ++c) {
            text += c + 1 < widths.size() ? Pad(line[c], widths[c]) + "  " : line[c];
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out << text << '\n';
    };
    printLine(header);
    for (const auto& line : lines) printLine(line);
    if (lines.size() < total) {
        out << "(rows " << first + 1 << " to " << first + lines.size() << " of " << total
            << " in view)\n";
    } else if (total == 0) {
        out << "(no events)\n";
    }
    for (const auto& box : host::MessageBoxes()) {
        out << "\n[" << host::ToUTF8(box.caption) << "]\n" << host::ToUTF8(box.text) << '\n';
    }
}

}  // namespace app
