/*
 * Tests the display-text functions that prepare arbitrary text for a view: DisplayLine for one
 * line, DisplayLines for several, ShortenForDisplay for a bounded cut, and DisplayDocument for a
 * whole text split into lines. The cases check that direction controls, invisible characters and
 * control characters go, and that breaks become spaces or LF. They also check that markup stays as
 * literal text and that right-to-left text is wrapped in an isolate. Bounds must hold without
 * splitting a surrogate pair or parting a letter from its marks. Huge inputs check that the work
 * stays bounded by the size of the output.
 */
#include "model/DisplayText.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {

// U+2068 and U+2069 are the Unicode first-strong-isolate and pop-directional-isolate pair, which
// fences text so that its direction cannot reorder the text around it.
const QString kFsi = QString(QChar(kFirstStrongIsolate));
const QString kPdi = QString(QChar(kPopDirectionalIsolate));

QString Isolated(const QString& text) { return kFsi + text + kPdi; }

// No half of a surrogate pair stands alone.
bool WellFormed(const QString& text) {
    // A high surrogate must be followed by a low one, and the two are stepped over together; a low
    // surrogate met on its own fails.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) {
                return false;
            }
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(DisplayText, OneLineIsPlainDataWithoutControlsOrBreaks) {
    struct Case {
        const char* what;
        QString text;
        QString shown;
    } cases[] = {
        {"a name as it is", u"김수학 선생님"_s, u"김수학 선생님"_s},
        {"markup stays as typed", u"<img src=\"/dev/zero\"><a href=\"file:///etc/passwd\">x</a>"_s,
         u"<img src=\"/dev/zero\"><a href=\"file:///etc/passwd\">x</a>"_s},
        {"maths keeps its signs", u"x < 3 > y & z"_s, u"x < 3 > y & z"_s},
        // A name with an override showed its own id reversed beside it.
        {"right-to-left override", u"evil\u202E"_s, u"evil"_s},
        {"override inside a file name", u"photo\u202Egpj.exe"_s, u"photogpj.exe"_s},
        {"embeddings, isolates, marks",
         u"a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i\u200Ej\u200Fk\u061Cl"_s, u"abcdefghijkl"_s},
        {"zero-width and invisible", u"a\u200Bb\u200Cc\u200Dd\uFEFFe\u2060f\u00ADg"_s, u"abcdefg"_s},
        {"control characters", u"a\u0000b\u0007c\u001Bd\u007Fe\u009Bf"_s, u"abcdef"_s},
        {"CR LF is one space", u"첫 줄\r\n둘째 줄"_s, u"첫 줄 둘째 줄"_s},
        {"every kind of break", u"a\rb\nc\u000Bd\u000Ce\u0085f\u2028g\u2029h\ti"_s, u"a b c d e f g h i"_s},
        {"a lone surrogate", u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00), u"a\uFFFDb\uFFFD"_s},
        {"a surrogate pair stays", u"수학 😀"_s, u"수학 😀"_s},
        {"Latin digits and punctuation", u"강의 (12.5) - A/B"_s, u"강의 (12.5) - A/B"_s},
        {"Hebrew is isolated", u"שלום"_s, Isolated(u"שלום"_s)},
        {"Arabic is isolated", u"مرحبا 12"_s, Isolated(u"مرحبا 12"_s)},
        {"Arabic digits are isolated", u"٣٤"_s, Isolated(u"٣٤"_s)},
        {"controls go before isolating", u"\u202Eשלום\u2069"_s, Isolated(u"שלום"_s)},
        {"empty", QString(), QString()},
    };
    // Removal comes before the isolation check: in the case with a leading override and a trailing
    // pop isolate, both controls go and one new isolate pair wraps the Hebrew.
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayLine(c.text), c.shown) << c.what;
    }
}

TEST(DisplayText, AnIsolatedNameCannotReorderWhatStandsBesideIt) {
    // The line as a screen puts it together: a name and its id.
    const QString line = u"%1 (%2)"_s.arg(DisplayLine(u"evil\u202E"_s), DisplayLine(u"s12"_s));
    // The override after the name is removed, so the id keeps its place after the name.
    EXPECT_EQ(line, u"evil (s12)"_s);
    const QString hebrew = u"%1 (%2)"_s.arg(DisplayLine(u"אבג"_s), DisplayLine(u"21s"_s));
    EXPECT_EQ(hebrew, kFsi + u"אבג"_s + kPdi + u" (21s)"_s);
    // Outside the isolate nothing sets a right-to-left direction: the line
    // is laid out left to right in the order written.
    EXPECT_FALSE(hebrew.isRightToLeft());
}

TEST(DisplayText, SeveralLinesKeepTheirBreaksAndTabs) {
    struct Case {
        const char* what;
        QString text;
        QString shown;
    } cases[] = {
        {"breaks become LF", u"a\r\nb\rc\u2028d\u2029e"_s, u"a\nb\nc\nd\ne"_s},
        {"tabs stay", u"a\tb"_s, u"a\tb"_s},
        {"controls and marks go", u"a\u202Eb\u0000c\u200Bd"_s, u"abcd"_s},
        {"right-to-left lines are not wrapped", u"שלום\nעולם"_s, u"שלום\nעולם"_s},
        {"markup stays as typed", u"<b>굵게</b>\n<img src=\"/x.png\">"_s, u"<b>굵게</b>\n<img src=\"/x.png\">"_s},
    };
    for (const Case& c : cases) {
        // The bound of 100 is far above every case here, so only the character rules are under
        // test.
        EXPECT_EQ(DisplayLines(c.text, 100), c.shown) << c.what;
    }
}

TEST(DisplayText, LongTextsAreShortenedWithoutCuttingACharacter) {
    const QString emoji = u"😀"_s;
    struct Case {
        const char* what;
        QString text;
        qsizetype max;
        QString shown;
    } cases[] = {
        {"at the bound", QString(10, u'a'), 10, QString(10, u'a')},
        {"one over", QString(11, u'a'), 10, QString(9, u'a') + u"…"_s},
        {"a pair at the cut goes whole", u"a"_s + emoji.repeated(6), 11, u"a"_s + emoji.repeated(4) + u"…"_s},
        {"a pair before the cut stays", u"a"_s + emoji.repeated(6), 10, u"a"_s + emoji.repeated(4) + u"…"_s},
        {"a letter keeps its marks", u"abcde\u0301\u0301fgh"_s, 7, u"abcd…"_s},
        {"the bound counts the ellipsis", u"가나다라마"_s, 3, u"가나…"_s},
    };
    // Worked cut for "a pair at the cut": a plus six emoji is 13 code units. With bound 11 the
    // ellipsis leaves 10; a plus four emoji fill 9, and a fifth would need 11, so it is dropped
    // whole. With bound 10, four emoji fit exactly. In the marks case the e with its two marks
    // needs 7 units where only 6 remain, so it goes as one.
    for (const Case& c : cases) {
        // The three functions share the cutting rule, so each result is held to the same text, the
        // same bound and the same surrogate check.
        for (const QString& shown : {DisplayLine(c.text, c.max), DisplayLines(c.text, c.max),
                                     ShortenForDisplay(c.text, c.max)}) {
            EXPECT_EQ(shown, c.shown) << c.what;
            EXPECT_LE(shown.size(), c.max) << c.what;
            EXPECT_TRUE(WellFormed(shown)) << c.what;
        }
    }
}

TEST(DisplayText, AHugeTextCostsNoMoreThanItsBound) {
    struct Case {
        const char* what;
        QString text;
        QString shown;
    } cases[] = {
        {"twenty million letters", QString(20'000'000, u'가'), QString(kDisplayLineChars - 1, u'가') + u"…"_s},
        // Ten million invisible characters show as "more than shown" without
        // being read to their end.
        {"ten million zero-width spaces", QString(10'000'000, QChar(0x200B)) + u"x"_s, u"…"_s},
        {"a line of line breaks", QString(5'000'000, u'\n'), QString(kDisplayLineChars - 1, u' ') + u"…"_s},
    };
    for (const Case& c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(DisplayLine(c.text), c.shown) << c.what;
        EXPECT_LE(DisplayLines(c.text, kDisplayToolTipChars).size(), kDisplayToolTipChars) << c.what;
        // 200 ms is a coarse ceiling: reading the whole input would take far longer than building
        // an output of the bound's size.
        EXPECT_LT(timer.elapsed(), 200) << c.what;
    }
}

TEST(DisplayText, AWholeTextIsBrokenIntoLinesAViewLaysOutOneByOne) {
    const QString emoji = u"😀"_s;
    struct Case {
        const char* what;
        QString text;
        QStringList lines;
    } cases[] = {
        {"short lines stay", u"첫 줄\r\n둘째 줄\n"_s, {u"첫 줄"_s, u"둘째 줄"_s, QString()}},
        {"a long line in pieces", QString(25, u'x'), {QString(10, u'x'), QString(10, u'x'), QString(5, u'x')}},
        {"after a space near the end", u"aaaaaaa bbbbbbbbb"_s, {u"aaaaaaa "_s, u"bbbbbbbbb"_s}},
        {"a pair is not split", u"a"_s + emoji.repeated(6), {u"a"_s + emoji.repeated(4), emoji.repeated(2)}},
        {"controls go, markup stays", u"<b>\u202Ex</b>\u0000"_s, {u"<b>x</b>"_s}},
    };
    for (const Case& c : cases) {
        // With bound 10, a trailing LF leaves an empty last line. A break near the end is taken
        // after the space, so the first piece keeps that space. a plus four emoji fill 9 units and
        // a fifth would make 11, so that pair moves whole to the next line.
        const QString shown = DisplayDocument(c.text, 10);
        EXPECT_EQ(shown.split(u'\n'), c.lines) << c.what;
        EXPECT_TRUE(WellFormed(shown)) << c.what;
    }

    // Twenty million characters without a break: every one of them is kept,
    // in lines of the bound.
    const QString huge = QString(20'000'000, u'가') + u"끝"_s;
    const QString shown = DisplayDocument(huge);
    // Removing the inserted LFs must give back the input exactly, so for this text DisplayDocument
    // only adds breaks and drops nothing.
    EXPECT_EQ(QString(shown).remove(u'\n'), huge);
    qsizetype longest = 0;
    for (const QStringView line : QStringView(shown).split(u'\n')) {
        longest = std::max(longest, line.size());
    }
    // Without a bound argument the line length is kDisplayDocumentLineChars, and the longest piece
    // reaches it exactly.
    EXPECT_EQ(longest, kDisplayDocumentLineChars);
}
