/*
 * Turns the state of a session's tree into lines of text and hands them to a sink piece by piece.
 * Print gathers the rows in view first, since a column is as wide as its widest cell, then writes
 * the header, the rows, a note on the range and the message boxes. PrintRows makes no such pass:
 * it pads to one fixed width and writes a row as soon as it is read. Both get their cells from
 * Joined, already escaped, so the text measured is the text printed.
 */
#include "app/output/TablePrinter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/output/TerminalColumns.h"
#include "app/output/TreeCellReader.h"
#include "app/session/HostSession.h"
#include "host/draw/Bitmap.h"
#include "host/draw/Inkvane.h"
#include "host/toolkit/TreeProbe.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/ui/MessageBox.h"

namespace app {
namespace {

// Columns line up on the terminal, where a wide character takes two of them.
std::size_t DisplayLength(const std::string& text) {
    return TerminalColumns::Of(text);
}

// Whether the text prints as it is.
bool IsPlain(std::string_view utf8) {
    // Accepting a text lets Joined return it without building a second string. The test may refuse
    // more than Escaped changes: 0xC2 followed by an ASCII byte is refused here, yet Escaped
    // copies both bytes as they are.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == '\\' || byte == 0x7F) return false;
        if (byte == 0xC2 && i + 1 < utf8.size() &&
            static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            return false;
        }
    }
    return true;
}

std::string Joined(const Cell& cell) {
    std::string text;
    for (const CellItem& item : cell) {
        if (item.kind == CellItem::Kind::Text) {
            if (text.empty()) {
                text = item.TextUTF8();
            } else {
                text += item.TextUTF8();
            }
        }
        if (item.kind == CellItem::Kind::Icon) text += TreeCellReader::SeverityWord(item.decal);
    }
    // A row's texts are one line on the terminal.
    return IsPlain(text) ? text : TablePrinter::Escaped(text, false);
}

}  // namespace

std::string TablePrinter::Escaped(std::string_view utf8, bool keepLineBreaks) {
    static const char kHex[] = "0123456789abcdef";
    const auto unicodeEscape = [](unsigned code) {
        return std::string("\\u00") + kHex[code >> 4] + kHex[code & 0xF];
    };
    std::string escaped;
    escaped.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // A \r\n pair becomes one \n; a \r on its own falls through to be escaped, as it would
        // move the cursor back to the start of the line.
        if (keepLineBreaks &&
            (byte == '\n' || (byte == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n'))) {
            if (byte == '\r') ++i;
            escaped += '\n';
        } else if (byte == '\\') {
            escaped += "\\\\";
        } else if (byte == '\t') {
            escaped += "\\t";
        } else if (byte == '\n') {
            escaped += "\\n";
        } else if (byte == '\r') {
            escaped += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            escaped += unicodeEscape(byte);
        } else if (byte == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // U+0080 to U+009F, the C1 controls, are two bytes in UTF-8.
            escaped += unicodeEscape(static_cast<unsigned char>(utf8[++i]));
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}

std::size_t TablePrinter::PrintRows(const HostSession& session, std::size_t first,
                                    const Sink& out) {
    UI_MultiColumnTree* tree = session.Tree();
    if (!tree) return 0;
    const std::size_t total = host::TreeProbe::RowCount(*tree);
    // The severity words line up as in the table.
    constexpr std::size_t kSeverityWidth = 11;
    // With first at or past the end nothing is written, and the count returned can serve as first
    // in the next call.
    for (std::size_t i = first; i < total; ++i) {
        std::string text;
        // The line is built inside the callback, since the cells of a row out of view are filled
        // for that call only.
        TreeCellReader::Show(*tree, i, session.LastPaint().GetSupplier(), [&](const RowState& row) {
            text = row.selected ? "*" : " ";
            for (std::size_t c = 0; c < row.cells.size(); ++c) {
                const std::string cell = Joined(row.cells[c]);
                text += "  " + cell;
                // Only the first column is padded, and only when another follows: "error" takes 5
                // columns and gets 6 blanks to reach 11, the length of "information".
                if (c == 0 && c + 1 < row.cells.size() && DisplayLength(cell) < kSeverityWidth) {
                    text.append(kSeverityWidth - DisplayLength(cell), ' ');
                }
            }
        });
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out(text + '\n');
    }
    return total;
}

void TablePrinter::Print(const HostSession& session, const Sink& out) {
    const UI_MultiColumnTree* tree = session.Tree();
    std::vector<std::vector<std::string>> lines;
    std::size_t total = 0, first = 0;
    if (tree) {
        const TreeCellReader reader(*tree);
        total = host::TreeProbe::RowCount(*tree);
        const auto [begin, end] = host::TreeProbe::VisibleRange(*tree);
        first = begin;
        for (std::size_t i = begin; i < end; ++i) {
            RowState row = reader.Read(i);
            std::vector<std::string> line{row.selected ? "*" : " "};
            for (const Cell& cell : row.cells) line.push_back(Joined(cell));
            lines.push_back(std::move(line));
        }
    }
    // The blank cell stands above the selection mark, so that header and row cells share the same
    // index.
    std::vector<std::string> header{" "};
    if (tree) {
        for (const std::string& name : host::TreeProbe::ColumnNames(*tree)) {
            header.push_back(Escaped(name, false));
        }
    }
    std::vector<std::size_t> widths(header.size(), 0);
    for (std::size_t c = 0; c < header.size(); ++c) widths[c] = DisplayLength(header[c]);
    for (const auto& line : lines) {
        for (std::size_t c = 0; c < line.size() && c < widths.size(); ++c) {
            widths[c] = std::max(widths[c], DisplayLength(line[c]));
        }
    }
    // Cells go out as they are, a long text never copied again; the padding after the last
    // cell that is not blank is left out.
    const auto printLine = [&](const std::vector<std::string>& line) {
        const std::size_t cells = std::min(line.size(), widths.size());
        // An empty cell counts as blank too. Without a tree the header is a single blank, so just
        // a line end goes out for it.
        std::size_t end = cells;
        while (end > 0 && line[end - 1].find_first_not_of(' ') == std::string::npos) --end;
        for (std::size_t c = 0; c < end; ++c) {
            const std::string& cell = line[c];
            const std::size_t length = DisplayLength(cell);
            if (c + 1 == end) {
                out(std::string_view(cell).substr(0, cell.find_last_not_of(' ') + 1));
            } else {
                out(cell);
                // Two blanks separate the columns: in a column 11 wide, "error" is followed by 11
                // - 5 + 2 = 8 of them.
                out(std::string(widths[c] > length ? widths[c] - length + 2 : 2, ' '));
            }
        }
        out("\n");
    };
    printLine(header);
    for (const auto& line : lines) printLine(line);
    // The index first counts from 0 and the note from 1: 20 rows from index 40 in a list of 100
    // read as rows 41 to 60 of 100. A missing tree leaves total at 0 and gets the other note.
    if (lines.size() < total) {
        out("(rows " + std::to_string(first + 1) + " to " + std::to_string(first + lines.size()) +
            " of " + std::to_string(total) + " in view)\n");
    } else if (total == 0) {
        out("(no events)\n");
    }
    for (const auto& box : host::MessageBoxes()) {
        out("\n[" + Escaped(host::ToUTF8(box.caption), false) + "]\n");
        out(Escaped(host::ToUTF8(box.text), true) + '\n');
    }
}

}  // namespace app
