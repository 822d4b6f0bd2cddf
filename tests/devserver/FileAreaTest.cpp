/*
 * Drives a development server through TDevServerHarness over TLS and checks its static file area.
 * Files are written straight into the data folder's files/websvr/contents/common tree, then
 * fetched by GET and HEAD to compare sizes, types, validators and 304 answers. Crafted paths and
 * symbolic links check that nothing outside the tree comes back. Further tests check the key
 * bucketing of ContentFolder, the name rules of StoreContentFile, and the order in which
 * RegisterUpload hands multipart parts to its handler. The disk helpers let each test set the
 * server's state before its requests and inspect what the server wrote afterwards.
 */
#include "DevServerHarness.h"
#include "SessionKit.h"
#include "net/Transfer.h"
#include "routes/Uploads.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QTemporaryDir>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Writes the bytes to a path on disk, creating every missing parent folder first, because the test
// paths reach several levels below a fresh data folder. ASSERT_TRUE in a void helper only returns
// from this helper, so the calling test goes on after a failed open.
void WriteBytes(const std::string& path, const QByteArray& data) {
    const QString file = QString::fromStdString(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The file is flushed and closed when out leaves scope, so the server sees the whole content
    // before any request is sent.
    out.write(data);
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray ReadBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A client that sends the target exactly as written (no normalising, no
// encoding), so that crafted paths reach the server as they are.
std::unique_ptr<httplib::SSLClient> RawClient(TDevServerHarness& harness) {
    // Connects to the loopback address on the port the harness's server listens on.
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", harness.server().port());
    // Verification against the harness's own CA file means every request here also goes through a
    // checked TLS handshake.
    client->set_ca_cert_path(harness.server().caFile().c_str());
    client->enable_server_certificate_verification(true);
    client->set_url_encode(false);
    return client;
}

} // namespace

// Each case is sent as HEAD and then as GET. Both must give the same status, HEAD must have no
// body even on 404, and for 200 both must report the file's exact Content-Length.
TEST(FileArea, ServesFilesWithTheirSizesAndAnswers404ForTheRest) {
    TDevServerHarness harness;
    const std::string area = harness.server().dataDir() + "/files/websvr/contents/common/";
    // Three MiB plus 17 bytes of random data, so the length is no round buffer size and a body cut
    // at a buffer boundary would not match.
    const QByteArray big = RandomBytes(3 * 1024 * 1024 + 17);
    // A deep bucket path of the exam scheme: key 1201 lands in d6-000/d4-00/d2-12, as in the
    // ContentFolder cases below.
    WriteBytes(area + "exam/d6-000/d4-00/d2-12/ek-1201/1201-exam.zip", big);
    // A zero-length file must still be a 200 with Content-Length 0, not a 404.
    WriteBytes(area + "exam/empty.png", "");
    // The folder and file names are not ASCII. The third case requests them in percent-encoded
    // UTF-8, so the server must decode the target before it looks up the file.
    WriteBytes(area + "한글/파일.png", "korean");
    auto client = RawClient(harness);

    // type is nullptr for the 404 cases and is read only when status is 200, where it is compared
    // as a string.
    struct Case {
        const char* path;
        int status;
        QByteArray body;
        const char* type;
    };
    const QList<Case> cases = {
        {"/websvr/contents/common/exam/d6-000/d4-00/d2-12/ek-1201/1201-exam.zip", 200, big,
         "application/zip"},
        {"/websvr/contents/common/exam/empty.png", 200, "", "image/png"},
        {"/websvr/contents/common/%ED%95%9C%EA%B8%80/%ED%8C%8C%EC%9D%BC.png", 200, "korean", "image/png"},
        {"/websvr/contents/common/exam/missing.zip", 404, {}, nullptr},
        {"/websvr/contents/common/exam", 404, {}, nullptr}, // a folder is not a file
        {"/websvr/contents/common/exam/empty.png/more", 404, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // HEAD goes first, so GET cannot warm up anything HEAD relies on.
        const auto head = client->Head(c.path);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->status, c.status);
        EXPECT_TRUE(head->body.empty());
        const auto get = client->Get(c.path);
        ASSERT_TRUE(get);
        EXPECT_EQ(get->status, c.status);
        // Headers and body are checked only for found files; a 404 needs only its status.
        if (c.status == 200) {
            EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(c.body.size()));
            EXPECT_EQ(head->get_header_value("Content-Type"), c.type);
            EXPECT_EQ(get->get_header_value("Content-Length"), std::to_string(c.body.size()));
            // Compared as QByteArray so the random binary content is matched byte for byte, zero
            // bytes included.
            EXPECT_TRUE(QByteArray::fromStdString(get->body) == c.body);
        }
    }
}

// Pins the file's modification time so Last-Modified is a known string. The test then checks which
// If-None-Match and If-Modified-Since combinations give 304 for both GET and HEAD. Finally it
// rewrites the file with the same length and time and expects a new ETag.
TEST(FileArea, ConditionalRequestsAre304WhileTheFileIsUnchanged) {
    TDevServerHarness harness;
    const std::string file = harness.server().dataDir() + "/files/websvr/contents/common/exam/card.png";
    const char* path = "/websvr/contents/common/exam/card.png";
    WriteBytes(file, "first picture");
    // The file's time is fixed, so that dates around it are known.
    const QDateTime modified(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::UTC);
    // Sets both the access and the modification time to whole seconds. The path is absolute, so
    // AT_FDCWD does not matter, and flag 0 follows links.
    const auto touch = [&](const QDateTime& time) {
        const timespec times[2] = {{time.toSecsSinceEpoch(), 0}, {time.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    touch(modified);
    // QLocale::c() keeps English day and month names whatever the system locale is.
    // modified.addDays(1), for example, gives "Wed, 06 Mar 2024 10:20:30 GMT".
    const auto date = [](const QDateTime& time) {
        return QLocale::c().toString(time.toUTC(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'"_s).toStdString();
    };
    auto client = RawClient(harness);
    const auto first = client->Get(path);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    // The tag of the first answer is what every case below matches or misses.
    const std::string etag = first->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    EXPECT_EQ(first->get_header_value("Last-Modified"), "Tue, 05 Mar 2024 10:20:30 GMT");

    struct Case {
        const char* name;
        httplib::Headers headers;
        int status;
    };
    // The first cases send the plain tag, its weak form with a W/ prefix, the tag inside a list,
    // and the wildcard. A later If-Modified-Since, here an hour after the file's time, also means
    // unchanged. One second earlier means changed, and an unparseable date such as "yesterday" is
    // ignored, so a full 200 comes back.
    const Case cases[] = {
        {"its tag", {{"If-None-Match", etag}}, 304},
        {"its tag, weak", {{"If-None-Match", "W/" + etag}}, 304},
        {"its tag in a list", {{"If-None-Match", "\"other\", " + etag}}, 304},
        {"any tag", {{"If-None-Match", "*"}}, 304},
        {"a stale tag", {{"If-None-Match", "\"stale\""}}, 200},
        // The tags decide; the date counts only without them.
        {"a stale tag and a later date",
         {{"If-None-Match", "\"stale\""}, {"If-Modified-Since", date(modified.addDays(1))}},
         200},
        {"its tag and an earlier date",
         {{"If-None-Match", etag}, {"If-Modified-Since", date(modified.addDays(-1))}},
         304},
        {"its own date", {{"If-Modified-Since", first->get_header_value("Last-Modified")}}, 304},
        {"a later date", {{"If-Modified-Since", date(modified.addSecs(3600))}}, 304},
        {"an earlier date", {{"If-Modified-Since", date(modified.addSecs(-1))}}, 200},
        {"no date", {{"If-Modified-Since", "yesterday"}}, 200},
        {"no condition", {}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is run as GET and as HEAD, since both must reach the same decision.
        for (const bool head : {false, true}) {
            const auto res = head ? client->Head(path, c.headers) : client->Get(path, c.headers);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, c.status) << (head ? "HEAD" : "GET");
            // A 304 must still carry the current ETag and Last-Modified, so the client can keep
            // its validators.
            EXPECT_EQ(res->get_header_value("ETag"), etag);
            EXPECT_EQ(res->get_header_value("Last-Modified"), "Tue, 05 Mar 2024 10:20:30 GMT");
            // Only a GET that answers 200 has a body; a HEAD or a 304 has none.
            EXPECT_EQ(res->body, c.status == 200 && !head ? "first picture" : "");
        }
    }

    // Rewritten with as many bytes and the same time: another picture all
    // the same.
    WriteBytes(file, "other picture");
    // After the rewrite, both strings are 13 bytes long and the time is pinned back to modified. A
    // tag built from size and time alone would stay the same, so a changed ETag shows the tag
    // depends on the content.
    touch(modified);
    const auto changed = client->Get(path, {{"If-None-Match", etag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body, "other picture");
    EXPECT_NE(changed->get_header_value("ETag"), etag);
    // The new tag must be accepted at once, so the 304 logic uses the current tag and not one kept
    // from before.
    const auto again = client->Get(path, {{"If-None-Match", changed->get_header_value("ETag")}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
}

// Puts a secret file in the data folder, one level above files. Inside the area it adds a folder
// link and a file link that point out of it, and one link that stays inside. Every crafted address
// must get 400 or 404 for GET and HEAD, and the secret text must appear in no body.
TEST(FileArea, NeverServesAFileOutsideTheArea) {
    TDevServerHarness harness;
    const std::string files = harness.server().dataDir() + "/files";
    const QByteArray secret = "outside the file area";
    WriteBytes(harness.server().dataDir() + "/secret.txt", secret);
    WriteBytes(files + "/websvr/contents/common/inside.txt", "inside");
    namespace fs = std::filesystem;
    // "up" is a folder link from inside the area to the data folder, so up/secret.txt names a real
    // file outside the area.
    fs::create_directory_symlink(harness.server().dataDir(), files + "/websvr/contents/common/up");
    fs::create_symlink(harness.server().dataDir() + "/secret.txt",
                       files + "/websvr/contents/common/secret-link.txt");
    // This link resolves to a file inside the area and is the one link that must still work.
    fs::create_symlink(files + "/websvr/contents/common/inside.txt",
                       files + "/websvr/contents/common/alias.txt");
    auto client = RawClient(harness);

    // The attempts cover raw dot segments, percent-encoded dots, encoded slashes in lower and
    // upper case, encoded backslashes, an encoded NUL before a .png suffix, a doubled slash, and
    // paths through the outward links.
    const char* attempts[] = {
        "/websvr/../secret.txt",
        "/websvr/contents/common/../../../secret.txt",
        "/websvr/contents/common/%2e%2e/%2e%2e/%2e%2e/secret.txt",
        "/websvr/contents%2f..%2f..%2f..%2fsecret.txt",
        "/websvr/contents%2F..%2F..%2F..%2Fsecret.txt",
        "/websvr/contents/common/..%5c..%5c..%5csecret.txt",
        "/websvr/contents/common/inside.txt%00.png",
        "/websvr//contents/common/inside.txt",
        "/websvr/contents/common/up/secret.txt",
        "/websvr/contents/common/secret-link.txt",
        "/websvr/contents/common/up/numira.db",
    };
    for (const char* path : attempts) {
        SCOPED_TRACE(path);
        for (const bool head : {false, true}) {
            const auto res = head ? client->Head(path) : client->Get(path);
            ASSERT_TRUE(res);
            // Either refusal is accepted; the body check below applies whatever the status is.
            EXPECT_TRUE(res->status == 400 || res->status == 404) << res->status;
            EXPECT_EQ(res->body.find(secret.toStdString()), std::string::npos);
        }
    }
    // A link that stays inside the area is served like its target.
    const auto alias = client->Get("/websvr/contents/common/alias.txt");
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->status, 200);
    EXPECT_EQ(alias->body, "inside");
}

// Checks the bucketing with worked keys. For 1234567, exam gives d6-001 (key/1000000 in three
// digits), d4-23 ((key/10000)%100) and d2-45 ((key/100)%100). examtext drops d6 and puts the whole
// key/10000, here 123, into d4. The largest int32, 2147483647, gives 2147, 48 and 36. A key of
// zero, a negative key and an unknown type all give an empty string.
TEST(FileArea, ContentFoldersFollowTheBucketAddressing) {
    struct Case {
        qint64 key;
        const char* type;
        const char* folder;
    };
    const Case cases[] = {
        {1234567, "exam", "exam/d6-001/d4-23/d2-45/ek-1234567"},
        {95, "exam", "exam/d6-000/d4-00/d2-00/ek-95"},
        {1234567, "examtext", "examtext/d4-123/d2-45/etk-1234567"},
        {55, "examtext", "examtext/d4-00/d2-00/etk-55"},
        {7, "concept", "concept/d6-000/d4-00/d2-00/ck-7"},
        {2147483647, "lecture", "lecture/d6-2147/d4-48/d2-36/lk-2147483647"},
        {0, "exam", ""},
        {-5, "exam", ""},
        {12, "unknown", ""},
    };
    for (const Case& c : cases) {
        // ContentFolder is called without a server, as a plain function of key and type.
        EXPECT_EQ(devserver::ContentFolder(c.key, c.type), c.folder) << c.key << " " << c.type;
    }
}

// Calls StoreContentFile directly on a context over a temporary folder, with no server listening.
TEST(FileArea, StoresOnlyPlainNamesInsideTheArea) {
    QTemporaryDir temp;
    devserver::Database db;
    // The files folder lies inside the temporary folder, so the refused cases can check that
    // nothing appeared next to it.
    devserver::ServerContext context{db, temp.path().toStdString(), temp.path().toStdString() + "/files"};
    const std::string area = context.filesDir + "/websvr/contents/common/";
    ASSERT_TRUE(devserver::StoreContentFile(context, "exam/d6-000/d4-00/d2-00/ek-9", "9-exam.zip", "v1"));
    // A second store of the same name replaces the first; only v2 may remain.
    ASSERT_TRUE(devserver::StoreContentFile(context, "exam/d6-000/d4-00/d2-00/ek-9", "9-exam.zip", "v2"));
    EXPECT_EQ(ReadBytes(area + "exam/d6-000/d4-00/d2-00/ek-9/9-exam.zip"), "v2");
    // QDir::Hidden also lists dot-named files, so any leftover from the two writes would show up
    // beside the stored file.
    EXPECT_EQ(QDir(QString::fromStdString(area + "exam/d6-000/d4-00/d2-00/ek-9"))
                  .entryList(QDir::Files | QDir::Hidden),
              QStringList{"9-exam.zip"});

    // The refused pairs are traversal, a slash, "..", or an empty value in the name; traversal, an
    // absolute path, or an empty value in the folder; and a line break or a control character.
    const std::pair<const char*, const char*> refused[] = {
        {"exam", "../escape.zip"}, {"exam", "a/b.zip"},    {"exam", ".."},     {"exam", ""},
        {"../..", "escape.zip"},   {"/tmp", "escape.zip"}, {"", "escape.zip"},
        {"exam", "line\nbreak.zip"}, {"exam\x01", "a.zip"},
    };
    for (const auto& [folder, name] : refused) {
        std::string error;
        // The optional error out-parameter must be filled whenever the call returns false.
        EXPECT_FALSE(devserver::StoreContentFile(context, folder, name, "x", &error))
            << folder << " " << name;
        EXPECT_FALSE(error.empty());
    }
    // None of the refused calls may leave escape.zip in the temporary folder or in its files
    // folder.
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(u"escape.zip"_s)));
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(u"files/escape.zip"_s)));
}

// Runs RegisterUpload on a plain httplib server on loopback. Its handler files each uploaded part
// into the exam folder for the key in the pExamInfo part, and keeps a copy of every part.
// UploadMultipart then posts two files and a description, and a url-encoded post checks the
// refusal of a body that is not multipart.
TEST(FileArea, UploadReceiverHandsOverThePartsInOrderAndStoresFiles) {
    QTemporaryDir temp;
    devserver::Database db;
    devserver::ServerContext context{db, temp.path().toStdString(), temp.path().toStdString() + "/files"};
    httplib::Server server;
    // The handler runs on the server's thread, so received is written under this mutex. The test
    // reads it only after join.
    std::mutex mutex;
    std::vector<devserver::UploadPart> received;
    devserver::RegisterUpload(
        server, "/upload.json",
        [&](const httplib::Request&, const devserver::UploadForm& form, httplib::Response& res) {
            const std::optional<QJsonObject> info = form.json("pExamInfo");
            // Without pExamInfo the key is 0, so ContentFolder returns an empty folder and
            // StoreContentFile refuses every file, as the previous test shows.
            const qint64 key = info ? info->value("exam_key").toInteger() : 0;
            const std::string folder = devserver::ContentFolder(key, "exam");
            for (const devserver::UploadPart* file : form.files("pExamFileList")) {
                devserver::StoreContentFile(context, folder, file->filename, file->content);
            }
            {
                std::lock_guard lock(mutex);
                received = form.parts;
            }
            res.set_content(R"({"code":"OK"})", "application/json");
        });
    // bind_to_any_port picks a free port, so parallel runs do not collide.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&server] { server.listen_after_bind(); });
    // Waits until the listening thread is running, so the first request does not race the server's
    // start.
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    const QByteArray zip = RandomBytes(200000);
    {
        QFile out(temp.filePath(u"1234567-exam.zip"_s));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(zip);
        QFile png(temp.filePath(u"1234567-examcard-obj.png"_s));
        ASSERT_TRUE(png.open(QIODevice::WriteOnly));
        png.write("png");
    }
    const QByteArray description = R"({"exam_key":1234567,"exam_name":"분수"})";
    // The first option, which the other tests fill with the CA file, stays empty because this
    // server speaks plain HTTP.
    const TUploadResult result =
        UploadMultipart(u"http://127.0.0.1:%1/upload.json"_s.arg(port), TFileType::alExam, description,
                        {temp.filePath(u"1234567-exam.zip"_s), temp.filePath(u"1234567-examcard-obj.png"_s)},
                        THttpOptions{{}, 5, 5});
    const auto notMultipart =
        httplib::Client("127.0.0.1", port).Post("/upload.json", "a=1", "application/x-www-form-urlencoded");
    // The server is stopped and the thread joined before any check, so received is no longer
    // written to.
    server.stop();
    thread.join();

    ASSERT_TRUE(result.ok) << result.errorText.toStdString();
    EXPECT_EQ(result.reply, R"({"code":"OK"})");
    // Three parts in the order sent: the two files under pExamFileList, with their file names,
    // then pExamInfo without a file name, holding the description's exact bytes.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].name, "pExamFileList");
    EXPECT_EQ(received[0].filename, "1234567-exam.zip");
    EXPECT_EQ(received[1].filename, "1234567-examcard-obj.png");
    EXPECT_EQ(received[2].name, "pExamInfo");
    EXPECT_EQ(received[2].filename, "");
    EXPECT_EQ(received[2].content, description.toStdString());
    // The folder for key 1234567 is the same one the ContentFolder test expects.
    const std::string folder =
        context.filesDir + "/websvr/contents/common/exam/d6-001/d4-23/d2-45/ek-1234567/";
    EXPECT_TRUE(ReadBytes(folder + "1234567-exam.zip") == zip);
    EXPECT_EQ(ReadBytes(folder + "1234567-examcard-obj.png"), "png");

    ASSERT_TRUE(notMultipart);
    // A body that is not multipart must get a FAIL reply instead of reaching the handler, whose
    // reply would be OK.
    EXPECT_NE(notMultipart->body.find("\"code\":\"FAIL\""), std::string::npos);
}
