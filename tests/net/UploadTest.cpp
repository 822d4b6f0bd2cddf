/*
 * Tests of UploadMultipart and UploadVxMultipart, which post files plus a description or a list of
 * fields as one multipart/form-data body. Each case sends to a TScriptedServer, and ParseMultipart
 * splits the recorded body back into parts. The field names, filenames, part headers and bytes can
 * then be compared with the files on disk. The kind of upload chooses the field names. Failures
 * must come back with a text for the user, a status and an empty reply, and counting the server's
 * requests shows whether anything was sent at all.
 */
#include "ScriptedServer.h"
#include "net/Params.h"
#include "net/Transfer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One parsed part. name and filename are the quoted values of its Content-Disposition header, and
// data holds the bytes between its blank line and the next delimiter.
struct TPart {
    QByteArray name;
    QByteArray filename;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray data;
};

// Splits a multipart/form-data body by the boundary of its content type;
// empty when the body does not follow the format.
QList<TPart> ParseMultipart(const QByteArray& contentType, const QByteArray& body) {
    // The boundary is everything after "boundary=" to the end of the header. For example,
    // "multipart/form-data; boundary=XYZ" gives the delimiter "--XYZ", where 9 is the length of
    // "boundary=".
    const qsizetype at = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data") || at < 0) {
        return {};
    }
    const QByteArray delimiter = "--" + contentType.mid(at + 9);
    QList<TPart> parts;
    // The body must start with the delimiter itself; any preamble before it makes the whole body
    // count as malformed.
    qsizetype pos = body.indexOf(delimiter);
    if (pos != 0) {
        return {};
    }
    // After each delimiter, "--" closes the body and returns the parts so far, "\r\n" opens
    // another part, and anything else yields an empty list.
    for (;;) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--") {
            return parts; // the closing delimiter
        }
        if (body.mid(pos, 2) != "\r\n") {
            return {};
        }
        pos += 2;
        // A part's headers end at its first blank line. Its data runs to the next CRLF plus
        // delimiter, so that CRLF belongs to the delimiter, not to the data.
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf("\r\n" + delimiter, headerEnd);
        if (headerEnd < 0 || next < 0) {
            return {};
        }
        TPart part;
        // Header lines are split on '\n' and trimmed, which drops the '\r' each one ends with;
        // names are stored in lower case.
        for (const QByteArray& line : body.mid(pos, headerEnd - pos).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            part.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const QByteArray disposition = part.headers.value("content-disposition");
        // Takes the text between key=" and the next quote. For example, form-data;
        // name="pFileList"; filename="a.zip" gives name pFileList and filename a.zip; an absent
        // key gives an empty array.
        const auto quoted = [&disposition](const QByteArray& key) {
            const qsizetype start = disposition.indexOf(key + "=\"");
            return start < 0 ? QByteArray() : disposition.mid(start + key.size() + 2).split('"').value(0);
        };
        part.name = quoted("name");
        part.filename = quoted("filename");
        // The 4 skips the "\r\n\r\n" that ends the header block, so an empty file gives an empty
        // data array.
        part.data = body.mid(headerEnd + 4, next - headerEnd - 4);
        parts << part;
        // Skipping the CRLF leaves pos on the delimiter, which the loop's first step then steps
        // over.
        pos = next + 2;
    }
}

// Replaces the file's content with data. A failed open ends only this helper, because a gtest
// assertion returns from the function it is in.
void WriteBytes(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The success reply, which result.reply must equal byte for byte.
const QByteArray kOkReply = R"({"code":"OK","value":{"exam_key":1}})";

} // namespace

TEST(Upload, SendsEveryFileUnderTheKindsFieldThenTheDescription) {
    QTemporaryDir temp;
    QByteArray binary;
    // 7 is odd, so i * 7 taken modulo 256 passes through every byte value, including zero, CR and
    // LF, which must all arrive unchanged inside a part.
    for (int i = 0; i < 70000; ++i) {
        binary.append(static_cast<char>(i * 7));
    }
    WriteBytes(temp.filePath(u"1-exam.zip"_s), binary);
    WriteBytes(temp.filePath(u"문항.png"_s), "png");
    // An empty file must still produce a part, with empty data.
    WriteBytes(temp.filePath(u"empty.dat"_s), "");
    const QByteArray description = R"({"exam_key":1,"exam_name":"분수의 덧셈"})";

    struct Case {
        const char* name;
        TFileType kind;
        QStringList files;
        QByteArray fileField;
        QByteArray descriptionField;
    };
    const QStringList three = {temp.filePath(u"1-exam.zip"_s), temp.filePath(u"문항.png"_s),
                               temp.filePath(u"empty.dat"_s)};
    // Each kind names its file field and its description field. The case without files still sends
    // the description part.
    const QList<Case> cases = {
        {"three exam files", TFileType::alExam, three, "pExamFileList", "pExamInfo"},
        {"no file list", TFileType::alExamText, {}, "pExamTextFileList", "pExamTextInfo"},
        {"one lecture", TFileType::alLecture, {three[0]}, "pLectureFile", "pLectureInfo"},
        {"concept", TFileType::alConcept, {three[1]}, "pConceptFileList", "pConceptInfo"},
        {"format file", TFileType::alFile, {three[1]}, "pFileList", "pFileInfo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedServer server(TScriptedServer::Always(TScriptedServer::Response(200, "OK", kOkReply)));
        qint64 lastSent = 0;
        qint64 lastTotal = 0;
        QList<QPair<int, int>> totals;
        TTransferListener listener;
        // The last progress call must report the whole body as both done and total, as checked
        // against the recorded body size below.
        listener.bytesMoved = [&](qint64 done, qint64 total) {
            lastSent = done;
            lastTotal = total;
        };
        // The batch total is reported exactly once as (1, number of files), which is (1, 0) when
        // no file is listed.
        listener.totalChanged = [&](int position, int total) { totals << qMakePair(position, total); };

        const TUploadResult result = UploadMultipart(server.url() + u"/upload.json"_s, c.kind, description,
                                                     c.files, THttpOptions{{}, 5, 5}, listener);
        ASSERT_TRUE(result.ok) << result.errorText.toStdString();
        EXPECT_EQ(result.reply, kOkReply);
        EXPECT_EQ(totals, (QList<QPair<int, int>>{{1, static_cast<int>(c.files.size())}}));

        ASSERT_EQ(server.requests().size(), 1);
        const TScriptedServer::Request request = server.requests()[0];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/upload.json");
        EXPECT_EQ(lastSent, request.body.size());
        EXPECT_EQ(lastTotal, request.body.size());
        const QList<TPart> parts = ParseMultipart(request.headers.value("content-type"), request.body);
        // The file parts come in list order, and the description is always the last part.
        ASSERT_EQ(parts.size(), c.files.size() + 1);
        for (qsizetype i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(parts[i].name, c.fileField);
            // Only the bare file name is sent, and a Korean name must survive as UTF-8.
            EXPECT_EQ(QString::fromUtf8(parts[i].filename), QFileInfo(c.files[i]).fileName());
            EXPECT_EQ(parts[i].headers.value("content-type"), "application/octet-stream");
            QFile file(c.files[i]);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(parts[i].data, file.readAll());
        }
        const TPart& info = parts.last();
        EXPECT_EQ(info.name, c.descriptionField);
        EXPECT_TRUE(info.filename.isEmpty());
        EXPECT_EQ(info.headers.value("content-type"), "text/plain; charset=UTF-8");
        EXPECT_EQ(info.headers.value("content-transfer-encoding"), "binary");
        EXPECT_EQ(info.data, description);
    }
}

// Each failure must give ok false, a user text, the HTTP status or 0 when none was received, an
// empty reply, and the expected number of requests at the server.
TEST(Upload, FailuresCarryATextForTheUser) {
    QTemporaryDir temp;
    WriteBytes(temp.filePath(u"a.zip"_s), "zip");
    struct Case {
        const char* name;
        QByteArray reply; // empty: nothing listens
        QStringList files;
        QString errorText;
        int status;
        int requests;
    };
    const QList<Case> cases = {
        {"error status",
         TScriptedServer::Response(500, "Internal Server Error", "<html>trace</html>"),
         {temp.filePath(u"a.zip"_s)},
         ProtocolErrorText(500, u"Internal Server Error"_s),
         500,
         1},
        {"no server",
         {},
         {temp.filePath(u"a.zip"_s)},
         u"서버에 연결할 수 없습니다. 네트워크 연결을 확인하세요."_s,
         0,
         0},
        {"a listed file is missing",
         TScriptedServer::Response(200, "OK", kOkReply),
         {temp.filePath(u"a.zip"_s), temp.filePath(u"gone.zip"_s)},
         u"올릴 파일이 없습니다: %1"_s.arg(temp.filePath(u"gone.zip"_s)),
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedServer server(TScriptedServer::Always(c.reply));
        // An empty reply selects ClosedUrl, so the connection is refused and the idle server
        // records no request.
        const QString base = c.reply.isEmpty() ? ClosedUrl() : server.url();
        const TUploadResult result = UploadMultipart(base + u"/upload.json"_s, TFileType::alExam, "{}",
                                                     c.files, THttpOptions{{}, 5, 5});
        // In the missing-file case the server would answer OK, yet no request is made: the file
        // check comes before any sending.
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.errorText, c.errorText);
        EXPECT_EQ(result.status, c.status);
        // Even a 500 with an HTML body leaves reply empty; only the text built from the status and
        // phrase reaches the caller.
        EXPECT_TRUE(result.reply.isEmpty());
        EXPECT_EQ(server.requests().size(), c.requests);
    }
}

// UploadVxMultipart sends every file under the field "file", then each name=value entry as its own
// text part encoded as EUC-KR.
TEST(Upload, TheSchoolServiceGetsFilesAsFileAndEachFieldInItsOwnCodePage) {
    QTemporaryDir temp;
    WriteBytes(temp.filePath(u"B000000001.ryx"_s), "PK lecture");
    WriteBytes(temp.filePath(u"130001.ryh"_s), "document");
    const QStringList files = {temp.filePath(u"B000000001.ryx"_s), temp.filePath(u"130001.ryh"_s)};
    // A name with "=" in its value, a character code page 949 cannot hold,
    // and an entry that is not name=value (left out).
    const QStringList fields = {u"lecture_key=0"_s, u"lecture_name=분수의 덧셈 ★ a=b"_s, u"no separator"_s,
                                u"answer=😀"_s};
    TScriptedServer server(TScriptedServer::Always(TScriptedServer::Response(200, "OK", "SERVER_RET = OK<BR>1<END_DATA>")));
    // Only the first '=' splits an entry, so "a=b" stays inside the lecture name's value.
    const TUploadResult result = UploadVxMultipart(server.url() + u"/action_pages/lecture/x.jsp"_s,
                                                   TFileType::alLecture, fields, files, THttpOptions{{}, 5, 5});
    ASSERT_TRUE(result.ok) << result.errorText.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    const auto request = server.requests()[0];
    const QList<TPart> parts = ParseMultipart(request.headers.value("content-type"), request.body);
    // 5 parts: the two files and three fields, since the entry without a separator is dropped.
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[0].name, "file");
    EXPECT_EQ(parts[0].filename, "B000000001.ryx");
    EXPECT_EQ(parts[0].data, "PK lecture");
    EXPECT_EQ(parts[1].name, "file");
    EXPECT_EQ(parts[1].filename, "130001.ryh");
    // Values are compared as the bytes expected in code page 949, and the emoji has no code there,
    // so it arrives as a single question mark.
    const QList<QPair<QByteArray, QByteArray>> expected = {
        {"lecture_key", "0"},
        {"lecture_name", QByteArray("\xBA\xD0\xBC\xF6\xC0\xC7 \xB5\xA1\xBC\xC0 \xA1\xDA a=b")},
        {"answer", "?"},
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const TPart& part = parts[2 + i];
        EXPECT_EQ(part.name, expected[i].first);
        EXPECT_TRUE(part.filename.isEmpty());
        EXPECT_EQ(part.data, expected[i].second);
        EXPECT_EQ(part.headers.value("content-type"), "text/plain; charset=EUC-KR");
        EXPECT_EQ(part.headers.value("content-transfer-encoding"), "binary");
    }

    // Kinds the school service does not take send nothing.
    const TUploadResult refused = UploadVxMultipart(server.url() + u"/x.jsp"_s, TFileType::alConcept, fields, files,
                                                    THttpOptions{{}, 5, 5});
    // The request count stays at 1, so the refused kind never reached the server.
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(server.requests().size(), 1);
}
