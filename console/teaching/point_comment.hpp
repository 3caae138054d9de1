// The current point's comment as the teaching dialogs show it: its 32 bytes
// up to the first NUL, with the blanks that pad it removed.
#pragma once

#include <QString>
#include <cstddef>

#include "console/core/ansi_text.hpp"

namespace zr70::console {

// Comments and the texts the dialogs send are cut to this many bytes.
inline constexpr std::size_t kCommentBytes = 32;

// text without its trailing blanks.
inline QString WithoutTrailingBlanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' ')) --end;
    return text.left(end);
}

inline QString ShownComment(const char (&comment)[kCommentBytes]) {
    return WithoutTrailingBlanks(FromAnsi(comment, kCommentBytes));
}

}  // namespace zr70::console
