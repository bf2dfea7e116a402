/*
 * Prepares message box text for display, in two independent steps that work on UTF-16 units and
 * keep surrogate pairs whole. One cuts the text at a limit and adds a note of what was left out;
 * the other breaks long paragraphs with extra line feeds.
 */
#include "app/window/BoxText.h"

#include "app/window/ProgramTexts.h"
#include "host/draw/ControlPictures.h"

namespace app::window {
namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::size_t CodePoints(std::u16string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A pair counts once; a lone surrogate counts as one too.
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
        ++count;
    }
    return count;
}

bool IsBlank(char16_t unit) {
    return unit == u' ' || unit == u'\t';
}

}  // namespace

BoxText ShownBoxText(std::u16string_view text, std::size_t limit) {
    std::size_t end = text.size();
    if (end > limit) {
        end = limit;
        // With limit 4 and three letters before a pair, end goes from 4 to 3, and the whole pair
        // counts as one character left out.
        if (end > 0 && IsHighSurrogate(text[end - 1]) && IsLowSurrogate(text[end])) --end;
    }
    BoxText box{host::WithControlPictures(text.substr(0, end), host::LineBreaks::kKept), 0};
    if (end == text.size()) return box;
    box.leftOut = CodePoints(text.substr(end));
    const std::string note =
        box.leftOut == 1
            ? ProgramText(
                  "$$$/Nelvara/Window/TextCutOne=[The text is cut here: 1 more "
                  "character is not shown.]")
            : ProgramText(
                  "$$$/Nelvara/Window/TextCut=[The text is cut here: ^0 more characters "
                  "are not shown.]",
                  box.leftOut);
    box.shown += u"\n\n";
    box.shown += host::FromUTF8(note);
    return box;
}

UString WithShortParagraphs(std::u16string_view text, std::size_t most) {
    if (most < 2) most = 2;  // room for a surrogate pair
    UString broken;
    broken.reserve(text.size() + text.size() / most + 1);
    while (!text.empty()) {
        const std::size_t lineEnd = text.find(u'\n');
        const std::size_t length = lineEnd == std::u16string_view::npos ? text.size() : lineEnd;
        std::size_t piece = length;
        bool cut = false;
        if (length > most) {
            cut = true;
            piece = most;
            // With most 512 this tries cuts from 512 down to 257. The blank stays at the end of
            // its piece, so no text is lost.
            for (std::size_t at = most; at > most / 2; --at) {
                if (IsBlank(text[at - 1])) {
                    piece = at;
                    break;
                }
            }
            // As most is at least 2, piece stays at least 1 and the loop always advances.
            if (IsHighSurrogate(text[piece - 1]) && IsLowSurrogate(text[piece])) --piece;
        } else if (lineEnd != std::u16string_view::npos) {
            ++piece;  // the line feed with its line
        }
        broken.append(text.substr(0, piece));
        if (cut) broken += u'\n';
        text.remove_prefix(piece);
    }
    return broken;
}

}  // namespace app::window
