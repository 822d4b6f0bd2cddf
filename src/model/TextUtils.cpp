/*
 * Small text helpers: a digit check, blank stripping, splitting with 1-based field access,
 * tokenizing by a set of separator characters, and picking the format files of one chapter type
 * out of an owned list.
 */
#include "model/TextUtils.h"

bool IsDecimal(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        // Compares UTF-16 code units, so full-width or other non-ASCII digits make the text
        // non-decimal.
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

QString StripBlanks(const QString& text) {
    QString out = text;
    // A lone CR or LF is kept; only the two-character pair goes.
    out.remove(QStringLiteral("\r\n"));
    out.remove(QLatin1Char(' '));
    out.remove(QLatin1Char('\t'));
    return out;
}

QStringList SplitText(const QString& text, QChar delimiter, int minimumCount) {
    QStringList pieces = text.split(delimiter);
    if (minimumCount > 0 && pieces.size() < minimumCount) {
        // For example, "a,b" with minimumCount 4 gives three pieces, not four.
        pieces.append(QString());
    }
    return pieces;
}

QString FieldAt(const QString& text, QChar delimiter, int position) {
    if (position < 1) {
        return {};
    }
    const QStringList pieces = text.split(delimiter);
    return position <= pieces.size() ? pieces.at(position - 1) : QString();
}

namespace {
QStringList Tokens(const QString& text, const QString& separators) {
    QStringList tokens;
    QString current;
    for (const QChar c : text) {
        // Each character of separators counts on its own. Blank runs between adjacent separators
        // are dropped, so "a,,b" with "," gives two tokens.
        if (separators.contains(c)) {
            if (!current.trimmed().isEmpty()) {
                tokens.append(current.trimmed());
            }
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.trimmed().isEmpty()) {
        tokens.append(current.trimmed());
    }
    return tokens;
}
} // namespace

int CountTokens(const QString& text, const QString& separators) {
    return static_cast<int>(Tokens(text, separators).size());
}

QString TokenAt(const QString& text, const QString& separators, int n) {
    const QStringList tokens = Tokens(text, separators);
    return n >= 1 && n <= tokens.size() ? tokens.at(n - 1) : QString();
}

TViewList<TFormatFileInfo> FormatFilesOfChapterType(const TOwnedList<TFormatFileInfo>& list,
                                                    const QString& chapterTypeId) {
    TViewList<TFormatFileInfo> view;
    for (const auto& file : list) {
        if (file->chapter_type_id == chapterTypeId) {
            // Pointers into list, valid only while list keeps these elements.
            view.push_back(file.get());
        }
    }
    return view;
}
