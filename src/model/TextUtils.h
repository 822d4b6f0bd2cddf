#pragma once

#include "model/Records.h"

#include <QString>
#include <QStringList>

// Removes every CR LF pair, every space and every tab.
QString StripBlanks(const QString& text);
// True for a non-empty text of the digits 0-9 only.
bool IsDecimal(const QString& text);

// The pieces between delimiters, in order. When minimumCount is greater than
// 0 and fewer pieces were found, one empty piece is appended (one only).
QStringList SplitText(const QString& text, QChar delimiter, int minimumCount);

// The piece at the 1-based position; empty beyond the last piece.
QString FieldAt(const QString& text, QChar delimiter, int position);

// Runs of characters that are not separators, trimmed.
int CountTokens(const QString& text, const QString& separators);
// The n-th (1-based) such run; empty when there is none.
QString TokenAt(const QString& text, const QString& separators, int n);

// The format files of one chapter type (a view into the given list).
TViewList<TFormatFileInfo> FormatFilesOfChapterType(const TOwnedList<TFormatFileInfo>& list,
                                                    const QString& chapterTypeId);

// The names of a tree node and its ancestors up to, not including, the
// tree's first top-level node, joined from the top with " - ". For the first
// top-level node itself, just its name. With startAtParent the walk starts at
// the node's parent. Works on any tree through the two accessors.
template <typename Node, typename ParentOf, typename NameOf>
QString CategoryPath(const Node* node, const Node* firstTopLevel, bool startAtParent, ParentOf parentOf,
                     NameOf nameOf) {
    if (startAtParent && node) {
        node = parentOf(node);
    }
    if (!node) {
        return {};
    }
    if (node == firstTopLevel) {
        return nameOf(node);
    }
    QStringList names;
    for (const Node* n = node; n && n != firstTopLevel; n = parentOf(n)) {
        names.prepend(nameOf(n));
    }
    return names.join(QStringLiteral(" - "));
}
