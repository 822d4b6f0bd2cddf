/*
 * Checks the tab-separated table reader. Byte-order marks and UTF-8 validity pick the encoding,
 * and the first line names the columns. Each later non-blank line becomes an object of text
 * values. A recording prompter catches the messages the reader shows, and a readable file must
 * show none.
 */
#include "ArchiveKit.h"
#include "RecordingPrompter.h"
#include "platform/CodePage.h"
#include "store/TabTable.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace archive_kit;
using namespace Qt::StringLiterals;

namespace {
QByteArray Encode(QStringEncoder::Encoding encoding, const QString& text) {
    QStringEncoder encoder(encoding);
    return encoder(text);
}

QByteArray Compact(const QJsonArray& rows) {
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}
} // namespace

TEST(TabTable, EncodingsAndLineEnds) {
    const QString lf = "a\tb\tc\n1\t2\t3\n";
    // The blank line between the two data lines is skipped, not read as a row of empty values.
    const QString korean = "문항\t유형\r\n12\t일차함수\r\n\r\n13\t이차함수\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* rows;
    } cases[] = {
        {"no mark", lf.toUtf8(), R"([{"a":"1","b":"2","c":"3"}])"},
        {"no mark, no final break", QByteArray("a\tb\tc\n1\t2\t3"), R"([{"a":"1","b":"2","c":"3"}])"},
        {"UTF-8 mark, CRLF", "\xEF\xBB\xBF" + korean.toUtf8(),
         R"([{"문항":"12","유형":"일차함수"},{"문항":"13","유형":"이차함수"}])"},
        {"UTF-16 LE mark", "\xFF\xFE" + Encode(QStringEncoder::Utf16LE, korean),
         R"([{"문항":"12","유형":"일차함수"},{"문항":"13","유형":"이차함수"}])"},
        {"UTF-16 BE mark", "\xFE\xFF" + Encode(QStringEncoder::Utf16BE, korean),
         R"([{"문항":"12","유형":"일차함수"},{"문항":"13","유형":"이차함수"}])"},
        // Short lines leave columns empty; surplus pieces have no name.
        {"ragged lines", QByteArray("a\tb\n1\n1\t2\t3\n\t\n"),
         R"([{"a":"1","b":""},{"a":"1","b":"2"},{"a":"","b":""}])"},
        {"names only", QByteArray("a\tb\r\n"), "[]"},
        {"empty file", QByteArray(), "[]"},
    };
    // In the ragged case the surplus 3 is dropped, and a lone tab still yields a row of two empty
    // values, unlike a truly blank line.
    for (const Case& c : cases) {
        QTemporaryDir temp;
        WriteFile(temp.path() + "/table.txt", c.bytes);
        TRecordingPrompter prompter;
        EXPECT_EQ(Compact(ReadTabTable(temp.path() + "/table.txt", prompter)), QByteArray(c.rows)) << c.name;
        // A file that reads, even an empty one, shows no message.
        EXPECT_TRUE(prompter.messages.isEmpty()) << c.name;
    }
}

TEST(TabTable, MissingFileIsReported) {
    QTemporaryDir temp;
    TRecordingPrompter prompter;
    // A missing file gives an empty array and exactly one message to the user.
    EXPECT_TRUE(ReadTabTable(temp.path() + "/none.txt", prompter).isEmpty());
    EXPECT_EQ(prompter.messages, QStringList{"해당 경로의 파일이 없습니다."});
}

TEST(TabTable, EncodingWithoutMarkIsDecidedByUtf8Validity) {
    const QString korean = u"exam_key\t유형\r\n12\t일차함수의 그래프\r\n"_s;
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", korean.toUtf8()},
        {"code page 949", ToCodePage949(korean)},
        {"UTF-8 mark", "\xEF\xBB\xBF" + korean.toUtf8()},
    };
    for (const Case& c : cases) {
        // Without a mark, bytes that are valid UTF-8 decode as UTF-8 and all others as code page
        // 949. A UTF-8 mark is stripped.
        EXPECT_EQ(DecodeTabText(c.bytes), korean) << c.name;
    }
    // Plain ASCII reads the same either way.
    EXPECT_EQ(DecodeTabText("a\tb"), u"a\tb"_s);
}

TEST(TabTable, LinesKeepTheirNumbers) {
    const std::vector<TTabLine> lines = SplitTabLines(u"a\tb\r\n\r\n1\t2\n\t\n3"_s);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].lineNo, 1);
    EXPECT_EQ(lines[1].lineNo, 3);
    EXPECT_EQ(lines[1].cells, (QStringList{u"1"_s, u"2"_s}));
    EXPECT_EQ(lines[2].lineNo, 4);
    EXPECT_EQ(lines[2].cells, (QStringList{QString(), QString()}));
    EXPECT_EQ(lines[3].lineNo, 5);
}
