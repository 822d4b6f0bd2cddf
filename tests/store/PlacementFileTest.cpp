/*
 * Tests for reading a placement file and the helpers around it. A TPlacementFileReader is built
 * from the file's bytes, then read either with ReadAll or with repeated Step calls. Afterwards its
 * error text, rows and read counters are checked. The file is tab-separated text whose header line
 * names exam_key, cl_key and pat_key, and every cell is kept as text. Other helpers refuse files
 * over a byte limit before reading them, cut the rows into requests under a size limit, and turn
 * the server's results and failure codes into table rows and messages.
 */
#include "platform/CodePage.h"
#include "store/PlacementFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// The rows are compared as the exact JSON text that PlacementExamArray makes, so a test also
// catches changes in key order and in how values are written.
QByteArray Rows(const TPlacementFileReader& reader) { return PlacementExamArray(reader.rows()).ToJson(); }

// Fails if the file cannot be opened or the write comes up short; Truncate lets a second call
// replace what an earlier call wrote.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(PlacementFile, ReadableFilesGiveTextRows) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* rows;
    } cases[] = {
        {"header in the usual order, CRLF", "exam_key\tcl_key\tpat_key\r\n12\t3\t40\r\n13\t3\t41\r\n",
         R"([{"exam_key":"12","cl_key":"3","pat_key":"40"},{"exam_key":"13","cl_key":"3","pat_key":"41"}])"},
        {"columns in another order, LF, no final break", "pat_key\texam_key\tcl_key\n40\t12\t3",
         R"([{"pat_key":"40","exam_key":"12","cl_key":"3"}])"},
        // Every named column goes to the server as text, in the file's order;
        // blanks around values and rows of empty cells below the table are
        // what spreadsheet programs leave.
        {"other columns, blanks, empty rows", "비고\texam_key\tcl_key\tpat_key\r\n확인\t 12 \t3\t40\r\n\t\t\t\r\n\r\n",
         R"([{"비고":"확인","exam_key":"12","cl_key":"3","pat_key":"40"}])"},
        // A short line sends its missing columns empty; a column without a
        // name, or named a second time, is not sent.
        {"short lines, unnamed and repeated columns",
         "exam_key\tcl_key\tpat_key\t\t순서\t순서\t메모\r\n12\t3\t40\tx\t0012\t9\r\n13\t3\t41\r\n",
         R"([{"exam_key":"12","cl_key":"3","pat_key":"40","순서":"0012","메모":""},)"
         R"({"exam_key":"13","cl_key":"3","pat_key":"41","순서":"","메모":""}])"},
        {"UTF-8 mark", "\xEF\xBB\xBF" "exam_key\tcl_key\tpat_key\r\n7\t8\t9\r\n",
         R"([{"exam_key":"7","cl_key":"8","pat_key":"9"}])"},
    };
    for (const Case& c : cases) {
        TPlacementFileReader reader(c.bytes);
        reader.ReadAll();
        // An empty error text is how the reader reports a file it accepted.
        EXPECT_EQ(reader.ErrorText(), QString()) << c.name;
        EXPECT_EQ(Rows(reader), QByteArray(c.rows)) << c.name;
    }
}

TEST(PlacementFile, FaultsNameTheLineAndNothingIsKept) {
    const QByteArray header = "exam_key\tcl_key\tpat_key\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"empty file", QByteArray(), "배치 파일이 비어 있습니다."},
        {"header only", header, "배치 파일에 배치할 문항이 없습니다."},
        {"no header line", "12\t3\t40\r\n13\t3\t41\r\n",
         "배치 파일의 첫 줄은 제목 줄로, exam_key, cl_key, pat_key가 있어야 합니다.\r\n"
         "1번째 줄에 없는 제목: exam_key, cl_key, pat_key"},
        {"a column missing", "exam_key\tcl_key\r\n12\t3\r\n",
         "배치 파일의 첫 줄은 제목 줄로, exam_key, cl_key, pat_key가 있어야 합니다.\r\n"
         "1번째 줄에 없는 제목: pat_key"},
        {"a column twice", "exam_key\tcl_key\tpat_key\tcl_key\r\n12\t3\t40\t3\r\n",
         "배치 파일의 첫 줄에 cl_key 제목이 두 번 있습니다."},
        {"bad values", header + "12\t3\t40\r\n\r\nabc\t3\t40\r\n14\t-1\r\n15\t3\t0\r\n",
         "배치 파일에 잘못된 줄이 있어 아무 문항도 배치하지 않았습니다.\r\n"
         "4번째 줄: exam_key 값 \"abc\"이(가) 올바른 번호가 아닙니다.\r\n"
         "5번째 줄: cl_key 값 \"-1\"이(가) 올바른 번호가 아닙니다, pat_key 값이 없습니다.\r\n"
         "6번째 줄: pat_key 값 \"0\"이(가) 올바른 번호가 아닙니다."},
        {"a key beyond 32 bits", header + "12\t3\t4294967296\r\n",
         "배치 파일에 잘못된 줄이 있어 아무 문항도 배치하지 않았습니다.\r\n"
         "2번째 줄: pat_key 값 \"4294967296\"이(가) 올바른 번호가 아닙니다."},
    };
    for (const Case& c : cases) {
        TPlacementFileReader reader(c.bytes);
        reader.ReadAll();
        // The expected texts are UTF-8 literals, so they are decoded before being compared with
        // the reader's QString.
        EXPECT_EQ(reader.ErrorText(), QString::fromUtf8(c.error)) << c.name;
        // Good rows beside a faulty one are not kept for sending.
        EXPECT_TRUE(reader.rows().empty()) << c.name;
    }
}

TEST(PlacementFile, ManyFaultsAreCountedAndLargeFilesReadInBatches) {
    QByteArray bad = "exam_key\tcl_key\tpat_key\n";
    for (int i = 0; i < 15; ++i) {
        bad += "x\t1\t1\n";
    }
    // Fifteen lines each have a bad exam_key, to show how the error text is capped.
    TPlacementFileReader faulty(bad);
    faulty.ReadAll();
    const QString text = faulty.ErrorText();
    // Only ten lines are named; the remaining 15 - 10 = 5 are counted in the closing sentence.
    EXPECT_EQ(text.count(u"번째 줄:"_s), 10);
    EXPECT_TRUE(text.endsWith(u"그 밖에 잘못된 줄 5개"_s)) << text.toStdString();

    // 10,000 rows in code page 949 with a Korean note column.
    QString big = u"exam_key\tcl_key\tpat_key\t메모\r\n"_s;
    for (int i = 1; i <= 10000; ++i) {
        big += u"%1\t3\t40\t일차함수\r\n"_s.arg(i);
    }
    // The file is given in code page 949. The count is compared with the length of the decoded
    // QString, so characterCount counts decoded characters, not file bytes.
    TPlacementFileReader reader(ToCodePage949(big));
    EXPECT_EQ(reader.characterCount(), big.size());
    int batches = 0;
    // Step returns true while text remains, so the last call, the one that reaches the end, is not
    // counted. Until then the characters read stay below the total.
    while (reader.Step(2500)) {
        ++batches;
        EXPECT_LT(reader.charactersRead(), reader.characterCount());
    }
    EXPECT_EQ(batches, 3);  // the fourth batch ends the file
    // 10,001 lines is the header line plus the 10,000 rows.
    EXPECT_EQ(reader.linesRead(), 10001);
    EXPECT_EQ(reader.charactersRead(), reader.characterCount());
    EXPECT_EQ(reader.ErrorText(), QString());
    ASSERT_EQ(reader.rows().size(), 10000u);
    EXPECT_EQ(reader.rows().back().exam_key, u"10000"_s);
    // Each row keeps the file line it came from, which is one more than its position because of
    // the header.
    EXPECT_EQ(reader.rows().back().lineNo, 10001);
}

// Files made to hurt: a cell of megabytes, a file of tabs, keys that are
// numbers only to a lenient reader. Each gives a short text that names the
// line, and nothing to send.
TEST(PlacementFile, HostileFilesGiveShortTextsThatNameTheLine) {
    // Each case expects the whole error text, so a long cell must show up cut short. The 8 MB cell
    // shows 20 digits and an ellipsis, the NUL shows as '?', and full-width digits, a plus sign or
    // an inner blank are refused as numbers.
    const QByteArray header = "exam_key\tcl_key\tpat_key\r\n";
    // The shared first line of every value-fault text.
    const QString lead = u"배치 파일에 잘못된 줄이 있어 아무 문항도 배치하지 않았습니다.\r\n"_s;
    struct Case {
        const char* name;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"a cell of 8 MB", header + "12\t3\t" + QByteArray(8 << 20, '7') + "\r\n",
         lead + u"2번째 줄: pat_key 값 \"77777777777777777777…\"이(가) 올바른 번호가 아닙니다."_s},
        {"a file of tabs", QByteArray(8 << 20, '\t'),
         u"배치 파일의 첫 줄은 제목 줄로, exam_key, cl_key, pat_key가 있어야 합니다.\r\n"
         u"1번째 줄에 없는 제목: exam_key, cl_key, pat_key"_s},
        {"lines of tabs below the header", header + "12\t3\t40\r\n" + QByteArray(4 << 20, '\t') + "\r\n13\t+4\t40\r\n",
         lead + u"4번째 줄: cl_key 값 \"+4\"이(가) 올바른 번호가 아닙니다."_s},
        {"a sign, a NUL, a blank, wide digits",
         header + "+12\t3\t40\r\n1" + QByteArray(1, '\0') + "2\t3\t40\r\n12\t3 4\t40\r\n12\t3\t\xEF\xBC\x94\xEF\xBC\x90\r\n",
         lead + u"2번째 줄: exam_key 값 \"+12\"이(가) 올바른 번호가 아닙니다.\r\n"
                u"3번째 줄: exam_key 값 \"1?2\"이(가) 올바른 번호가 아닙니다.\r\n"
                u"4번째 줄: cl_key 값 \"3 4\"이(가) 올바른 번호가 아닙니다.\r\n"
                u"5번째 줄: pat_key 값 \"４０\"이(가) 올바른 번호가 아닙니다."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlacementFileReader reader(c.bytes);
        reader.ReadAll();
        EXPECT_EQ(reader.ErrorText(), c.error);
        EXPECT_TRUE(reader.rows().empty());
    }
}

TEST(PlacementFile, AFileAboveTheLimitIsRefusedBeforeItIsRead) {
    QTemporaryDir temp;
    const QString path = temp.filePath(u"rows.txt"_s);
    ASSERT_TRUE(WriteBytes(path, "exam_key\tcl_key\tpat_key\r\n12\t3\t40\r\n"));
    QString error;
    // Within the limit, the file's bytes come back unchanged: 35 bytes against a limit of 1024.
    EXPECT_EQ(ReadPlacementFile(path, 1024, &error), QByteArray("exam_key\tcl_key\tpat_key\r\n12\t3\t40\r\n"));

    ASSERT_TRUE(WriteBytes(path, QByteArray(3 << 20, '1')));
    // A 3 MiB file against a 2 MiB limit gives no bytes, and the message states both sizes in MiB.
    EXPECT_FALSE(ReadPlacementFile(path, 2 << 20, &error));
    EXPECT_EQ(error, u"배치 파일이 너무 큽니다 (3 MiB). 2 MiB 이하의 파일만 배치할 수 있습니다."_s);

    // The same error string is reused, so this also checks that a later failure overwrites the
    // earlier text.
    EXPECT_FALSE(ReadPlacementFile(temp.filePath(u"missing.txt"_s), 1024, &error));
    EXPECT_EQ(error, u"해당 경로의 파일이 없습니다."_s);
}

// 100,000 rows are more than the server takes at once (1 MiB): they go in
// runs, in order, each within the limit.
TEST(PlacementFile, RowsAreCutIntoRunsThatEachFitTheServer) {
    QByteArray text = "exam_key\tcl_key\tpat_key\n";
    for (int i = 1; i <= 100000; ++i) {
        text += QByteArray::number(1000000 + i) + "\t" + QByteArray::number(500 + i % 7) + "\t" +
                QByteArray::number(80000 + i % 13) + "\n";
    }
    TPlacementFileReader reader(text);
    reader.ReadAll();
    ASSERT_EQ(reader.ErrorText(), QString());
    const std::vector<TPlacementRow>& rows = reader.rows();
    ASSERT_EQ(rows.size(), 100000u);

    const qint64 limit = 1 << 20;
    // The check fails unless the whole set of rows, sent in one request, is over the limit, so the
    // batching below is really exercised.
    ASSERT_GT(PlacementRequest(65, rows, 0, rows.size()).size(), limit);
    const std::vector<TPlacementBatch> batches = PlacementBatches(65, rows, limit);
    ASSERT_GT(batches.size(), 1u);
    size_t next = 0;
    // The batches must follow one another with no gap and no overlap. Their line range comes from
    // the rows' own lineNo values, each request's UTF-8 size stays within the limit, and every
    // batch but the last is as full as it can be.
    for (const TPlacementBatch& batch : batches) {
        EXPECT_EQ(batch.first, next);
        EXPECT_EQ(batch.firstLine, rows[batch.first].lineNo);
        EXPECT_EQ(batch.lastLine, rows[batch.first + batch.count - 1].lineNo);
        const qint64 size = PlacementRequest(65, rows, batch.first, batch.count).toUtf8().size();
        EXPECT_LE(size, limit);
        // Full: one more row would not have fitted.
        if (batch.first + batch.count < rows.size()) {
            EXPECT_GT(PlacementRequest(65, rows, batch.first, batch.count + 1).toUtf8().size(), limit);
        }
        next += batch.count;
    }
    EXPECT_EQ(next, rows.size());
    // A limit of 0 puts all the rows in a single batch.
    EXPECT_EQ(PlacementBatches(65, rows, 0).size(), 1u);

    struct Case {
        size_t failed;
        QString text;
    } cases[] = {
        {3, u"배치 파일이 커서 3번에 나누어 보냈습니다.\r\n3번 모두 배치되었습니다 (2–90번째 줄)."_s},
        {0, u"배치 파일이 커서 3번에 나누어 보냈습니다.\r\n첫 번째 묶음(2–30번째 줄)이 배치되지 않아 아무 문항도 배치하지 않았습니다."_s},
        {2, u"배치 파일이 커서 3번에 나누어 보냈습니다.\r\n"
            u"1–2번째 묶음(2–60번째 줄)은 배치되었고, 3번째 묶음(61–90번째 줄)부터는 배치되지 않았습니다."_s},
    };
    const std::vector<TPlacementBatch> three = {{0, 29, 2, 30}, {29, 30, 31, 60}, {59, 30, 61, 90}};
    for (const Case& c : cases) {
        EXPECT_EQ(PlacementBatchReport(three, c.failed), c.text) << c.failed;
    }
}

TEST(PlacementFile, ResultRowsAndFailureTexts) {
    // Keys given as JSON numbers or as strings both come out as text under the column numbers "1"
    // to "6", and a missing difficulty becomes an empty cell.
    const QJsonArray placed = QJsonDocument::fromJson(R"([
        {"linkexam_key": 901, "linkexam_code": "N00901", "exam_key": 12, "cl_key": 3, "pat_key": 40, "difficulty": "d2"},
        {"linkexam_key": "902", "linkexam_code": "N00902", "exam_key": "13", "cl_key": "3", "pat_key": "41"}
    ])").array();
    EXPECT_EQ(QJsonDocument(PlacementResultRows(placed)).toJson(QJsonDocument::Compact),
              QByteArray(R"({"row_array":[{"1":"901","2":"N00901","3":"12","4":"3","5":"40","6":"d2"},)"
                         R"({"1":"902","2":"N00902","3":"13","4":"3","5":"41","6":""}]})"));
    EXPECT_EQ(PlacementResultTitles(),
              (QStringList{u"링크번호"_s, u"링크코드"_s, u"문제번호"_s, u"카테고리키"_s, u"유형번호"_s, u"난이도"_s}));

    // For ETC1 the message lists each entry's exam_key and for ETC2 each entry's cl_key. A value
    // that is not an array, the code ETC3 or an empty code all give the general failure text.
    const QJsonValue two = QJsonDocument::fromJson(R"([{"exam_key": 12, "cl_key": 3}, {"exam_key": 13, "cl_key": 4}])")
                               .array();
    const QString general = u"문항배치에 실패하였습니다.\r\nExcel 파일의 데이터를 확인하세요."_s;
    struct Case {
        const char* code;
        QJsonValue value;
        QString text;
    } cases[] = {
        {"ETC1", two, u"강의번호 : 12\r\n강의번호 : 13 이미 배치된 문항입니다."_s},
        {"ETC2", two, u"카테고리 키 : 3\r\n카테고리 키 : 4 없는 카테고리 입니다."_s},
        {"ETC1", QJsonValue(u"12"_s), general},
        {"ETC3", two, general},
        {"", QJsonValue(), general},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlacementFailureText(QString::fromLatin1(c.code), c.value), c.text) << c.code;
    }
}
