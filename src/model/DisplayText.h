#pragma once

#include <QString>
#include <QStringView>

// Texts from outside the program (server replies, description files, file
// names, what a user typed and the server sends back) made fit to be shown:
// data, never markup or layout instructions. The widgets show the results as
// plain text (screens/common/OutsideText.h); these functions decide the
// characters.
//
// The bounded functions look at no more of the text than their bound needs,
// so that a text of any length costs about as much as one of the bound's
// length.

// How many characters each kind of display shows at most, "…" included.
inline constexpr qsizetype kDisplayLineChars = 256;      // a label, a cell of a row, a button
inline constexpr qsizetype kDisplayToolTipChars = 1000;  // a hover text
inline constexpr qsizetype kDisplayMessageChars = 2000;  // what a message box quotes
inline constexpr qsizetype kDisplayCommentChars = 4000;  // one comment on a report
// A whole text in a scrolling view is broken into lines of at most this many
// characters, so that the view lays out one such line at a time.
inline constexpr qsizetype kDisplayDocumentLineChars = 1000;

// Isolation marks: what stands between them takes its direction from its own
// first letter and is ordered as one block among its neighbours.
inline constexpr char16_t kFirstStrongIsolate = 0x2068;
inline constexpr char16_t kPopDirectionalIsolate = 0x2069;

// One line of text: line breaks (CR LF, CR, LF, VT, FF, NEL, U+2028, U+2029)
// and tabs become one space each; other control characters and invisible
// format characters (direction marks, embeddings, overrides and isolates,
// zero-width characters, the byte order mark) are dropped; a lone surrogate
// becomes U+FFFD. A longer result is shortened to maxChars with "…". When
// what remains holds a character that sets a right-to-left direction (a
// Hebrew or Arabic letter, an Arabic digit), it is isolated (U+2068 …
// U+2069, two characters beyond maxChars), so that it can never reorder what
// stands beside it; a text without one cannot, and is left as it is.
QString DisplayLine(QStringView text, qsizetype maxChars = kDisplayLineChars);

// Several lines of text: the same, but every line break becomes "\n" and tabs
// stay; not isolated (shown on its own, each line keeps its own direction).
QString DisplayLines(QStringView text, qsizetype maxChars);

// A whole text for a read-only scrolling view: as DisplayLines without a
// bound, and every line longer than maxLineChars broken into lines of at most
// that many characters (after the last space of the line's last 80 characters
// when there is one), so that the view never lays out one huge line. Every
// character shown is kept; only the dropped ones and the added breaks differ.
QString DisplayDocument(QStringView text, qsizetype maxLineChars = kDisplayDocumentLineChars);

// The text shortened to at most maxChars characters, the last of them "…"; a
// cut never falls between the halves of a surrogate pair nor between a
// letter and the marks that combine with it. Shorter texts come back as they
// are.
QString ShortenForDisplay(QStringView text, qsizetype maxChars);
