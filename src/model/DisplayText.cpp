#include "model/DisplayText.h"

#include <algorithm>

namespace {

constexpr char16_t kEllipsis = u'…';
constexpr char32_t kReplacement = 0xFFFD;

// How far a scan may read past the bound looking for characters to show, when
// what it reads is all dropped: a text of nothing but invisible characters
// still costs a bounded amount.
constexpr qsizetype kScanFactor = 16;

enum class TCharKind { Keep, LineBreak, Tab, Drop };

TCharKind KindOf(char32_t c) {
    switch (c) {
    case u'\n':
    case u'\r':
    case 0x0B:
    case 0x0C:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return TCharKind::LineBreak;
    case u'\t':
        return TCharKind::Tab;
    default:
        break;
    }
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
        return TCharKind::Drop;
    }
    if (c < 0xAD) {
        return TCharKind::Keep;
    }
    // The bidirectional controls (U+200E, U+200F, U+061C, U+202A–U+202E,
    // U+2066–U+2069) are format characters, as are the zero-width ones.
    return QChar::category(c) == QChar::Other_Format ? TCharKind::Drop : TCharKind::Keep;
}

bool IsMark(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// The code point at i and its length in UTF-16 units; a lone surrogate reads
// as U+FFFD.
char32_t CodePointAt(QStringView text, qsizetype i, qsizetype* length) {
    const char16_t c = text[i].unicode();
    *length = 1;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    return QChar::isSurrogate(c) ? kReplacement : c;
}

void Append(QString& out, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(static_cast<char16_t>(c));
    }
}

// Where a text may be cut at or before position: not inside a surrogate pair
// and not between a letter and its combining marks (a few at most are given
// up for that).
qsizetype CutPosition(QStringView text, qsizetype position) {
    position = std::clamp<qsizetype>(position, 0, text.size());
    if (position > 0 && position < text.size() && QChar::isLowSurrogate(text[position].unicode()) &&
        QChar::isHighSurrogate(text[position - 1].unicode())) {
        --position;
    }
    for (int stepped = 0; position > 0 && position < text.size() && stepped < 8; ++stepped) {
        qsizetype length = 0;
        if (!IsMark(CodePointAt(text, position, &length))) {
            break;
        }
        --position;
        if (position > 0 && QChar::isLowSurrogate(text[position].unicode()) &&
            QChar::isHighSurrogate(text[position - 1].unicode())) {
            --position;
        }
    }
    return position;
}

// True for a UTF-16 unit that is shown as it is, without a closer look: the
// printable ASCII, Latin and most alphabets, CJK and Hangul, the private use
// area. Control and format characters, breaks and surrogates are not among
// them.
inline bool PlainUnit(char16_t c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x600 && c != 0xAD) || (c >= 0x3000 && c < 0xD800) ||
           (c >= 0xE000 && c < 0xFEFF);
}

// The text's characters made fit to show, read until more than limit
// characters are out (limit < 0: no bound) or the scan's own bound is
// reached. *complete tells whether the whole text was read. Runs of plain
// characters are copied as they are.
QString Clean(QStringView text, bool lines, qsizetype limit, bool* complete) {
    const qsizetype size = text.size();
    const char16_t* units = text.utf16();
    const qsizetype outLimit = limit < 0 ? size : limit + 1;
    const qsizetype scanLimit = limit < 0 ? size : std::min(size, limit * kScanFactor + 1024);
    QString out;
    out.reserve(std::min(size, outLimit) + 1);
    qsizetype i = 0;
    while (i < scanLimit && out.size() < outLimit) {
        const qsizetype runEnd = std::min(scanLimit, i + (outLimit - out.size()));
        qsizetype end = i;
        while (end < runEnd && PlainUnit(units[end])) {
            ++end;
        }
        if (end > i) {
            out.append(QStringView(units + i, end - i));
            i = end;
            continue;
        }
        qsizetype length = 0;
        const char32_t c = CodePointAt(text, i, &length);
        i += length;
        switch (KindOf(c)) {
        case TCharKind::LineBreak:
            if (c == u'\r' && i < size && units[i] == u'\n') {
                ++i;
            }
            out += lines ? u'\n' : u' ';
            break;
        case TCharKind::Tab:
            out += lines ? u'\t' : u' ';
            break;
        case TCharKind::Drop:
            break;
        case TCharKind::Keep:
            Append(out, c);
            break;
        }
    }
    *complete = i >= size;
    return out;
}

QString Bounded(QStringView text, bool lines, qsizetype maxChars) {
    maxChars = std::max<qsizetype>(maxChars, 1);
    bool complete = false;
    QString out = Clean(text, lines, maxChars, &complete);
    if (!complete || out.size() > maxChars) {
        out.truncate(CutPosition(out, maxChars - 1));
        out += kEllipsis;
    }
    return out;
}

bool SetsRightToLeft(QStringView text) {
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 0;
        const char32_t c = CodePointAt(text, i, &length);
        i += length;
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

QString DisplayLine(QStringView text, qsizetype maxChars) {
    QString out = Bounded(text, false, maxChars);
    if (SetsRightToLeft(out)) {
        out.prepend(QChar(kFirstStrongIsolate));
        out.append(QChar(kPopDirectionalIsolate));
    }
    return out;
}

QString DisplayLines(QStringView text, qsizetype maxChars) { return Bounded(text, true, maxChars); }

QString DisplayDocument(QStringView text, qsizetype maxLineChars) {
    maxLineChars = std::max<qsizetype>(maxLineChars, 2);
    bool complete = false;
    const QString clean = Clean(text, true, -1, &complete);
    QString out;
    out.reserve(clean.size() + clean.size() / maxLineChars + 1);
    qsizetype lineStart = 0;
    while (lineStart <= clean.size()) {
        qsizetype lineEnd = clean.indexOf(u'\n', lineStart);
        if (lineEnd < 0) {
            lineEnd = clean.size();
        }
        // The line in pieces of at most maxLineChars characters.
        qsizetype start = lineStart;
        while (lineEnd - start > maxLineChars) {
            const qsizetype window = std::min<qsizetype>(80, maxLineChars - 1);
            const qsizetype space =
                QStringView(clean).mid(start + maxLineChars - window, window).lastIndexOf(u' ');
            qsizetype cut = space >= 0 ? maxLineChars - window + space + 1
                                       : CutPosition(QStringView(clean).mid(start, lineEnd - start), maxLineChars);
            if (cut <= 0) {
                cut = maxLineChars;
            }
            out += QStringView(clean).mid(start, cut);
            out += u'\n';
            start += cut;
        }
        out += QStringView(clean).mid(start, lineEnd - start);
        if (lineEnd < clean.size()) {
            out += u'\n';
        }
        lineStart = lineEnd + 1;
    }
    return out;
}

QString ShortenForDisplay(QStringView text, qsizetype maxChars) {
    maxChars = std::max<qsizetype>(maxChars, 1);
    if (text.size() <= maxChars) {
        return text.toString();
    }
    QString out = text.left(CutPosition(text, maxChars - 1)).toString();
    out += kEllipsis;
    return out;
}
