#include "DevServerHarness.h"
#include "NameCharacters.h"
#include "RawConnection.h"
#include "net/HttpTransport.h"
#include "net/Params.h"
#include "peers/Peers.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using devserver::PeerFault;

namespace {

// The default content type of each field part. The school records it per field, and it refuses a
// UTF-8 charset or a missing charset.
const QByteArray kEucKr = "text/plain; charset=EUC-KR";
// Page names that Send appends to "/action_pages/lecture/". ItemUpload compares against them to
// choose the file name each page expects.
const char kLecturePage[] = "logic_lecture_file_upload.jsp";
const char kHwpPage[] = "logic_hwp_file_upload.jsp";
const char kPreviewPage[] = "logic_preview_file_upload.jsp";
const char kImagePage[] = "logic_image_file_upload.jsp";
const char kExplainPage[] = "logic_explain_image_file_upload.jsp";

// One set of client options, shared by every PerformHttp call in this file.
const THttpOptions kClient{QString(), 5, 10};

// The legacy envelope: whether a marker came, which one, and the payload.
struct Legacy {
    // True only when an OK or FAIL marker was found with an "<END_DATA>" after it.
    bool marker = false;
    // Which of the two markers was found. It has meaning only when marker is true.
    bool ok = false;
    // The text between the marker and the first "<END_DATA>" after it.
    QString payload;
};

// Looks for the OK marker first, then the FAIL marker. The first one with an "<END_DATA>" after it
// wins. For example, "SERVER_RET = OK<BR>12<END_DATA>" gives {true, true, "12"}. An OK marker with
// no end tag after it falls through to the FAIL search. A body with neither gives the default, in
// which marker is false.
Legacy ReadLegacy(const QByteArray& body) {
    const QString text = QString::fromUtf8(body);
    for (const bool ok : {true, false}) {
        const QString marker = ok ? u"SERVER_RET = OK<BR>"_s : u"SERVER_RET = FAIL<BR>"_s;
        const qsizetype at = text.indexOf(marker);
        // A missing marker skips the end-tag search, so at = -1 can never produce a payload.
        const qsizetype end = at < 0 ? -1 : text.indexOf(u"<END_DATA>"_s, at);
        if (end >= 0) {
            // The payload starts right after the marker. Its length is the distance from there to
            // the end tag.
            return {true, ok, text.mid(at + marker.size(), end - at - marker.size())};
        }
    }
    return {};
}

// True if any UTF-16 unit lies in the Hangul syllable block U+AC00..U+D7A3. The tests use it to
// check that a refusal carries a Korean reason.
bool HasKorean(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

// One upload as the program's upload dialog sends it: file parts named
// "file", then one EUC-KR text part per field.
struct Upload {
    // The page name only. Send adds the service URL and the lecture folder.
    QString page;
    // The order matters, because the school refuses fields that come out of order.
    QList<std::pair<QByteArray, QByteArray>> fields; // values as sent (code page 949)
    QList<std::pair<QByteArray, QString>> files;     // part name, file name
    // The content type of every field part. Two refusal cases replace it.
    QByteArray fieldType = kEucKr;

    // An existing field is changed in place so it keeps its position; a new name is appended at
    // the end. Either way the value is stored as code page 949 bytes. It returns *this so that
    // calls can be chained.
    Upload& Set(const QByteArray& name, const QString& value) {
        for (auto& field : fields) {
            if (field.first == name) {
                field.second = ToCodePage949(value);
                return *this;
            }
        }
        fields.append({name, ToCodePage949(value)});
        return *this;
    }
    // Drops every field with that name, including duplicates.
    Upload& Remove(const QByteArray& name) {
        fields.removeIf([&](const auto& field) { return field.first == name; });
        return *this;
    }
};

// Builds an upload that the lecture page accepts: one "file" part and 15 fields in the order
// listed. lecture_name comes ninth (index 8), and the tests reach it as fields[8].
Upload LectureUpload(const QString& name = u"소인수분해 기본 문제"_s) {
    // Only page and files are filled here. The fields start empty, so each Set below appends in
    // list order.
    Upload u{QString::fromLatin1(kLecturePage), {}, {{"file", u"B000000001.ryx"_s}}};
    for (const auto& [field, value] : QList<std::pair<QByteArray, QString>>{{"lecture_key", "0"},
                                                                            {"exam_type", "1"},
                                                                            {"make_school_key", "1"},
                                                                            {"make_teacher_key", "120106"},
                                                                            {"cl1", "2"},
                                                                            {"cl2", "1"},
                                                                            {"cl3", "3"},
                                                                            {"cl4", "2"},
                                                                            {"lecture_name", name},
                                                                            {"lecture_type", "2"},
                                                                            {"play_seconds", "8"},
                                                                            {"answer", u"③ 2×3²"_s},
                                                                            {"answer_type", "1"},
                                                                            {"difficulty", "2"},
                                                                            {"block_order", "0"}}) {
        u.Set(field, value);
    }
    return u;
}

// Builds an upload for one of the picture pages about the item with this key. For key 7 the file
// names are "7.ryh" (hwp), "B000000007.png" (preview, padded to nine digits), "7.zip" (image) and
// "7-explain.png" (any other page).
Upload ItemUpload(const char* page, int key) {
    Upload u{QString::fromLatin1(page), {}, {}};
    // Comparing with std::string compares the characters, not the pointers. A page name from
    // another buffer still matches.
    const QString name = page == std::string(kHwpPage)       ? u"%1.ryh"_s.arg(key)
                         : page == std::string(kPreviewPage) ? u"B%1.png"_s.arg(key, 9, 10, QChar('0'))
                         : page == std::string(kImagePage)   ? u"%1.zip"_s.arg(key)
                                                             : u"%1-explain.png"_s.arg(key);
    u.files = {{"file", name}};
    u.Set("lecture_key", QString::number(key)).Set("make_school_key", "1");
    // Only the preview page also takes exam_type and lecture_type. The "preview without exam_type"
    // case relies on this.
    if (page == std::string(kPreviewPage)) {
        u.Set("exam_type", "1").Set("lecture_type", "2");
    }
    return u;
}

// Gives each file name its own fixed content, so the tests can compare a stored copy byte for
// byte.
QByteArray FileContent(const QString& name) {
    return "content of " + name.toUtf8();
}

// The temporary folder lives as long as the fixture and is removed with it. Every peer, every
// upload file and every restart stays inside it.
class SisterServices : public ::testing::Test {
protected:
    QString Folder() const { return m_dir.path(); }

    // EXPECT rather than ASSERT: the peer is returned even when Start fails, and the error text is
    // printed.
    std::unique_ptr<devserver::SchoolPeer> StartSchool() {
        auto peer = std::make_unique<devserver::SchoolPeer>(Options("school"));
        std::string error;
        EXPECT_TRUE(peer->Start(&error)) << error;
        return peer;
    }
    std::unique_ptr<devserver::PelcraPeer> StartPelcra() {
        auto peer = std::make_unique<devserver::PelcraPeer>(Options("pelcra"));
        std::string error;
        EXPECT_TRUE(peer->Start(&error)) << error;
        return peer;
    }

    // Writes each named file into a folder of its own, then posts the file parts followed by the
    // field parts. The fields are the order the school expects. Each field part carries the raw
    // code page 949 bytes and the upload's fieldType. The reply comes back as PerformHttp gives
    // it, refusals included.
    THttpResponse Send(const devserver::SchoolPeer& peer, const Upload& upload) {
        THttpRequest request;
        request.method = "POST";
        request.url = QString::fromStdString(peer.url()) + u"/action_pages/lecture/"_s + upload.page;
        // m_sent counts up from 1. Each upload gets a fresh folder, so two uploads that use the
        // same file name never share a file.
        const QString folder = m_dir.path() + u"/out/%1"_s.arg(++m_sent);
        QDir().mkpath(folder);
        for (const auto& [part, name] : upload.files) {
            QFile file(folder + "/" + name);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(FileContent(name));
            // The file is closed before the request reads it by name, so its bytes are written by
            // then.
            file.close();
            request.parts.append(THttpFormPart::File(part, file.fileName()));
        }
        for (const auto& [name, value] : upload.fields) {
            request.parts.append(THttpFormPart{name, QString(), value, upload.fieldType, "binary"});
        }
        return PerformHttp(request, kClient);
    }

    // Folds the fields into a form-encoded body with AddStrParam, in the order given. The type
    // parameter lets a test send that same body under another content type.
    THttpResponse SendForm(const devserver::PelcraPeer& peer,
                           const QList<std::pair<QString, QString>>& fields,
                           const QByteArray& type = "application/x-www-form-urlencoded") {
        QString params;
        for (const auto& [name, value] : fields) {
            params = AddStrParam(name, value, params);
        }
        THttpRequest request;
        request.method = "POST";
        request.url =
            QString::fromStdString(peer.url()) + QString::fromLatin1(devserver::PelcraPeer::kServletPath);
        request.headers = {{"Content-Type", type}};
        request.body = params.toUtf8();
        return PerformHttp(request, kClient);
    }

private:
    // The path depends only on the name. A second StartSchool or StartPelcra in one test therefore
    // reopens the first peer's data.
    devserver::PeerOptions Options(const char* name) const {
        devserver::PeerOptions o;
        o.dataDir = (m_dir.path() + "/" + QString::fromLatin1(name)).toStdString();
        return o;
    }

    QTemporaryDir m_dir;
    // The number of uploads Send has written files for. It names their folders.
    int m_sent = 0;
};

// ------------------------------------------------------------ school service

class SchoolPeerTest : public SisterServices {
protected:
    // Recording is switched on, because Requests() stays empty without it. The last test in this
    // file checks that.
    void SetUp() override {
        school = StartSchool();
        school->RecordRequests(true);
    }

    // The school answers refusals with status 200 too. Success or failure is told only by the
    // envelope this returns.
    Legacy Post(const Upload& upload) {
        const THttpResponse response = Send(*school, upload);
        EXPECT_TRUE(response.transported()) << response.errorText.toStdString();
        EXPECT_EQ(response.status, 200);
        return ReadLegacy(response.body);
    }

    // The payload of an accepted lecture upload is the new item's key. A payload that is not a
    // number fails the test and gives 0.
    int NewItem(const QString& name = u"소인수분해 기본 문제"_s) {
        const Legacy reply = Post(LectureUpload(name));
        EXPECT_TRUE(reply.marker && reply.ok) << reply.payload.toStdString();
        bool number = false;
        const int key = reply.payload.toInt(&number);
        EXPECT_TRUE(number) << reply.payload.toStdString();
        return key;
    }

    std::unique_ptr<devserver::SchoolPeer> school;
};

// The second key is expected to be the first plus one. Each picture page adds its file to the
// first item only.
TEST_F(SchoolPeerTest, LectureUploadMakesAnItemAndThePicturePagesAddItsFiles) {
    const int first = NewItem();
    const int second = NewItem(u"두 번째 문제"_s);
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1);

    for (const char* page : {kHwpPage, kPreviewPage, kImagePage, kExplainPage}) {
        const Legacy reply = Post(ItemUpload(page, first));
        EXPECT_TRUE(reply.marker && reply.ok) << page << ": " << reply.payload.toStdString();
    }

    // The test expects the items in the order they were created, so items[0] is the first item.
    const std::vector<devserver::SchoolPeer::Item> items = school->Items();
    ASSERT_EQ(items.size(), 2u);
    const devserver::SchoolPeer::Item& item = items[0];
    EXPECT_EQ(item.school_key, first);
    EXPECT_EQ(item.fields.at("lecture_name"), "소인수분해 기본 문제");
    EXPECT_EQ(item.fields.at("answer"), "③ 2×3²");
    EXPECT_EQ(item.fields.at("make_teacher_key"), "120106");
    EXPECT_EQ(item.fields.size(), 15u);
    const std::vector<std::string> files{"B000000001.ryx", std::to_string(first) + ".ryh",
                                         QString(u"B%1.png"_s.arg(first, 9, 10, QChar('0'))).toStdString(),
                                         std::to_string(first) + ".zip",
                                         std::to_string(first) + "-explain.png"};
    EXPECT_EQ(item.files, files);
    for (const std::string& name : files) {
        QFile stored(QString::fromStdString(school->StoredFilePath(first, name)));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(stored.readAll(), FileContent(QString::fromStdString(name)));
    }
    EXPECT_EQ(items[1].files, std::vector<std::string>{"B000000001.ryx"});
    // An empty path means the item has no such file. The second item got no hwp file.
    EXPECT_EQ(school->StoredFilePath(second, files[1]), "");

    // The requests as they came: decoded fields in order with their types.
    const std::vector<devserver::SchoolPeer::Request> requests = school->Requests();
    // Six requests: two lecture uploads, then the four picture pages in loop order. That puts the
    // preview page at index 3.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].page, kLecturePage);
    ASSERT_EQ(requests[0].fields.size(), 15u);
    EXPECT_EQ(requests[0].fields[0].first, "lecture_key");
    EXPECT_EQ(requests[0].fields[8],
              std::make_pair(std::string("lecture_name"), std::string("소인수분해 기본 문제")));
    EXPECT_EQ(requests[0].fieldContentTypes[0], kEucKr.toStdString());
    EXPECT_EQ(requests[0].fileNames, std::vector<std::string>{"B000000001.ryx"});
    EXPECT_EQ(requests[3].page, kPreviewPage);
}

// Each case starts from a valid upload and changes one thing, so a refusal can only come from that
// change. Every case must get a FAIL envelope with a Korean reason, and none may add an item or a
// file.
TEST_F(SchoolPeerTest, MalformedUploadsAreRefusedWithAReasonAndChangeNothing) {
    const int key = NewItem();
    const struct {
        const char* what;
        std::function<Upload()> make;
    } cases[] = {
        {"missing field", [] { return LectureUpload().Remove("difficulty"); }},
        {"extra field", [] { return LectureUpload().Set("teacher_name", u"김"_s); }},
        {"not a number", [] { return LectureUpload().Set("cl1", "abc"); }},
        {"number with a line break", [] { return LectureUpload().Set("play_seconds", "8\n"); }},
        {"answer type out of range", [] { return LectureUpload().Set("answer_type", "4"); }},
        {"difficulty out of range", [] { return LectureUpload().Set("difficulty", "0"); }},
        {"fixed value changed", [] { return LectureUpload().Set("make_teacher_key", "1"); }},
        {"lecture key not 0", [] { return LectureUpload().Set("lecture_key", QString::number(7)); }},
        {"empty name", [] { return LectureUpload().Set("lecture_name", "  "); }},
        {"fields out of order",
         [] {
             // Swaps lecture_key and exam_type. The names and values are still valid; only the
             // order is not.
             Upload u = LectureUpload();
             std::swap(u.fields[0], u.fields[1]);
             return u;
         }},
        {"field twice",
         [] {
             Upload u = LectureUpload();
             // Appends a second copy of fields[4], the cl1 field.
             u.fields.append(u.fields[4]);
             return u;
         }},
        {"no file",
         [] {
             Upload u = LectureUpload();
             u.files.clear();
             return u;
         }},
        {"two files",
         [] {
             Upload u = LectureUpload();
             u.files.append({"file", u"B000000002.ryx"_s});
             return u;
         }},
        {"file part not named file",
         [] {
             Upload u = LectureUpload();
             u.files = {{"upload", u"B000000001.ryx"_s}};
             return u;
         }},
        {"wrong file name",
         [] {
             Upload u = LectureUpload();
             u.files = {{"file", u"B000000002.ryx"_s}};
             return u;
         }},
        {"charset UTF-8",
         [] {
             Upload u = LectureUpload();
             u.fieldType = "text/plain; charset=UTF-8";
             return u;
         }},
        {"no charset",
         [] {
             Upload u = LectureUpload();
             u.fieldType = "text/plain";
             return u;
         }},
        {"bytes that are no EUC-KR text",
         [] {
             Upload u = LectureUpload();
             // Replaces the lecture_name bytes with a sequence that does not decode as code page
             // 949.
             u.fields[8].second = "\xFF\xFE\xFD";
             return u;
         }},
        {"unknown school key",
         [key] { return ItemUpload(kHwpPage, key + 50).Set("lecture_key", QString::number(key + 50)); }},
        {"school key not a number", [key] { return ItemUpload(kImagePage, key).Set("lecture_key", "12a"); }},
        {"preview without exam_type", [key] { return ItemUpload(kPreviewPage, key).Remove("exam_type"); }},
        {"package named for another key",
         [key] {
             // A valid hwp upload whose file is named for the next key instead of its own.
             Upload u = ItemUpload(kHwpPage, key);
             u.files = {{"file", u"%1.ryh"_s.arg(key + 1)}};
             return u;
         }},
    };
    for (const auto& c : cases) {
        const Legacy reply = Post(c.make());
        EXPECT_TRUE(reply.marker && !reply.ok) << c.what << ": " << reply.payload.toStdString();
        EXPECT_TRUE(HasKorean(reply.payload)) << c.what << ": " << reply.payload.toStdString();
    }
    // Bodies that are not multipart at all, or break its rules.
    const std::pair<QByteArray, QByteArray> bodies[] = {
        {"application/x-www-form-urlencoded", "lecture_key=0&exam_type=1"},
        {"multipart/form-data; boundary=XYZ",
         "--XYZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--QQQ--\r\n"},
        {"multipart/form-data; boundary=XYZ", "garbage"},
    };
    // These bodies are sent raw, without file parts. The school still answers 200, with a FAIL
    // envelope.
    for (const auto& [type, body] : bodies) {
        THttpRequest raw;
        raw.method = "POST";
        raw.url = QString::fromStdString(school->url()) + "/action_pages/lecture/" + kLecturePage;
        raw.headers = {{"Content-Type", type}};
        raw.body = body;
        const THttpResponse response = PerformHttp(raw, kClient);
        EXPECT_EQ(response.status, 200) << body.toStdString();
        EXPECT_TRUE(ReadLegacy(response.body).marker && !ReadLegacy(response.body).ok) << body.toStdString();
    }

    // Only the item from NewItem is left, and it still has only its lecture file. No refused
    // picture upload added anything.
    const std::vector<devserver::SchoolPeer::Item> items = school->Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].files, std::vector<std::string>{"B000000001.ryx"});
    // Refused or not, each multipart request is on record.
    EXPECT_EQ(school->Requests().size(), 1u + std::size(cases));
}

// The first peer is destroyed at the end of the block. The second starts on the same data folder
// and must load the item and its key counter from there.
TEST_F(SisterServices, SchoolItemsAndTheirKeysSurviveARestart) {
    int key = 0;
    {
        auto school = StartSchool();
        const THttpResponse response = Send(*school, LectureUpload());
        // toInt gives 0 for a payload that is not a number, and the ASSERT then stops the test.
        key = ReadLegacy(response.body).payload.toInt();
        ASSERT_GT(key, 0);
    }
    auto school = StartSchool();
    const std::vector<devserver::SchoolPeer::Item> items = school->Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].fields.at("lecture_name"), "소인수분해 기본 문제");
    EXPECT_NE(school->StoredFilePath(key, "B000000001.ryx"), "");
    // The item is still known to the other pages, and keys go on.
    EXPECT_TRUE(ReadLegacy(Send(*school, ItemUpload(kHwpPage, key)).body).ok);
    // After the restart, keys go on from the stored value, so the next new item is key + 1.
    EXPECT_EQ(ReadLegacy(Send(*school, LectureUpload()).body).payload.toInt(), key + 1);
}

// ------------------------------------------------------------ faults

// What a client makes of a reply.
enum class Seen { Ok, Fail, NotAnEnvelope, BadValue, Status500, Cut };

// Checks, in order: whether the reply arrived at all, then status 500, then the envelope, then the
// marker. An OK payload counts as Ok when it is a number or empty. For example, "SERVER_RET =
// OK<BR>abc<END_DATA>" gives BadValue.
Seen SeenOfSchool(const THttpResponse& r) {
    if (!r.transported()) {
        return Seen::Cut;
    }
    if (r.status == 500) {
        return Seen::Status500;
    }
    const Legacy legacy = ReadLegacy(r.body);
    if (!legacy.marker) {
        return Seen::NotAnEnvelope;
    }
    if (!legacy.ok) {
        return Seen::Fail;
    }
    bool number = false;
    legacy.payload.toInt(&number);
    return number || legacy.payload.isEmpty() ? Seen::Ok : Seen::BadValue;
}

// A reply counts as an envelope only when it is a JSON object with a "code" member. Any code other
// than "OK" is Fail. An OK reply needs either a "value" member or a numeric examtext_key, or it is
// BadValue.
Seen SeenOfPelcra(const THttpResponse& r) {
    if (!r.transported()) {
        return Seen::Cut;
    }
    if (r.status == 500) {
        return Seen::Status500;
    }
    const QJsonDocument document = QJsonDocument::fromJson(r.body);
    if (!document.isObject() || !document.object().contains("code")) {
        return Seen::NotAnEnvelope;
    }
    const QJsonObject reply = document.object();
    if (reply.value("code").toString() != "OK") {
        return Seen::Fail;
    }
    return reply.contains("value") || reply.value("examtext_key").isDouble() ? Seen::Ok : Seen::BadValue;
}

// One row of the fault table, which both the school and the Pelcra fault tests use.
struct FaultCase {
    PeerFault fault;
    Seen seen;       // on the page that has the fault
    bool carriedOut; // whether the request was still carried out
};

// The Slow row is still Ok and still carried out; only its time differs. The BadValue row is
// carried out even though its reply is unusable.
const FaultCase kFaultCases[] = {
    {PeerFault::None, Seen::Ok, true},
    {PeerFault::FailReply, Seen::Fail, false},
    {PeerFault::Garbage, Seen::NotAnEnvelope, false},
    {PeerFault::BadValue, Seen::BadValue, true},
    {PeerFault::ServerError, Seen::Status500, false},
    {PeerFault::Close, Seen::Cut, false},
    {PeerFault::Slow, Seen::Ok, true},
};

// For each fault, the lecture page alone is changed. The item count shows whether the upload was
// still carried out, and the hwp page must keep answering Ok. Each iteration clears the hwp fault,
// so the next row starts from a clean state.
TEST_F(SisterServices, SchoolFaultsShowOnTheirPageOnly) {
    auto school = StartSchool();
    // One second of delay, matching the 1000 ms threshold below. Only the Slow row may reach it.
    school->SetSlowSeconds(1);
    const int key = ReadLegacy(Send(*school, LectureUpload()).body).payload.toInt();
    ASSERT_GT(key, 0);
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(devserver::PeerFaultName(c.fault));
        school->SetFault(kLecturePage, c.fault);
        const size_t before = school->Items().size();
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(SeenOfSchool(Send(*school, LectureUpload())), c.seen);
        EXPECT_EQ(timer.elapsed() >= 1000, c.fault == PeerFault::Slow) << timer.elapsed();
        EXPECT_EQ(school->Items().size(), before + (c.carriedOut ? 1 : 0));
        // Another page is not touched; BadValue there is like None.
        EXPECT_EQ(SeenOfSchool(Send(*school, ItemUpload(kHwpPage, key))), Seen::Ok);
        school->SetFault(kHwpPage, PeerFault::BadValue);
        EXPECT_EQ(SeenOfSchool(Send(*school, ItemUpload(kHwpPage, key))), Seen::Ok);
        school->SetFault(kHwpPage, PeerFault::None);
    }
    // After the last row, clearing the fault must bring the lecture page back to normal replies.
    school->SetFault(kLecturePage, PeerFault::None);
    EXPECT_EQ(SeenOfSchool(Send(*school, LectureUpload())), Seen::Ok);
}

// ------------------------------------------------------------ Pelcra

QJsonObject LectureInfo(int lectureKey, int passage) {
    // The full set of members that insertLecture takes. examtext_key is the passage; with 0 the
    // reply's examtext_key is 0 too. The "1|_|" before the answer goes with answer_type 1: the
    // case "answer kind not the type" shows a different prefix being refused.
    return {{"lecture_key", lectureKey},
            {"lecture_name", u"소인수분해 기본 문제"_s},
            {"play_seconds", 8},
            {"answer", u"1|_|③"_s},
            {"answer_type", 1},
            {"cl1", 2},
            {"cl2", 1},
            {"cl3", 3},
            {"cl4", 2},
            {"difficulty", 4},
            {"activity_id", 1325},
            {"grade_no", 1},
            {"subject_no", 2},
            {"useterm", 1},
            {"book_no", 1},
            {"bunit_no", 1},
            {"munit_no", 2},
            {"lunit_no", 1},
            {"pat_no", 1121},
            {"explain_lecture", "ACTIVE"},
            {"obj_option", "D"},
            {"sbj_option", "Y"},
            {"des_option", "N"},
            {"obj_answer", "3"},
            {"sbj_answer", "8"},
            {"examtext_key", passage}};
}

// Compact JSON. It is both what is sent as lecture_info and what the stored lecture_info is
// compared with.
QString Text(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class PelcraPeerTest : public SisterServices {
protected:
    void SetUp() override {
        pelcra = StartPelcra();
        pelcra->RecordRequests(true);
    }

    // Gives an empty object when the body is not a JSON object. IsFail is then false, so such a
    // reply fails the refusal tests.
    QJsonObject Call(const QList<std::pair<QString, QString>>& fields) {
        const THttpResponse response = SendForm(*pelcra, fields);
        EXPECT_TRUE(response.transported()) << response.errorText.toStdString();
        return QJsonDocument::fromJson(response.body).object();
    }
    QJsonObject Insert(const QJsonObject& info) {
        return Call({{"p_process", "insertLecture"}, {"lecture_info", Text(info)}});
    }
    QJsonArray Categories(int cl1, int cl2, int cl3, int cl4) {
        return Call({{"p_process", "getLectureCategList"},
                     {"cl1", QString::number(cl1)},
                     {"cl2", QString::number(cl2)},
                     {"cl3", QString::number(cl3)},
                     {"cl4", QString::number(cl4)}})
            .value("value")
            .toArray();
    }
    QJsonArray Patterns(int grade, int big, int middle) {
        return Call({{"p_process", "getPatCategList"},
                     {"grade_no", QString::number(grade)},
                     {"bunit_no", QString::number(big)},
                     {"munit_no", QString::number(middle)}})
            .value("value")
            .toArray();
    }

    std::unique_ptr<devserver::PelcraPeer> pelcra;
};

// A refusal must have code "FAIL" and a Korean fail_msg inside its "value" object.
bool IsFail(const QJsonObject& reply) {
    return reply.value("code").toString() == "FAIL" &&
           HasKorean(reply.value("value").toObject().value("fail_msg").toString());
}

// Walks the whole category tree. A node at depth d has its first d levels set. Each child keeps
// those levels, sets level d to a positive number, and leaves the deeper levels at 0. A node at
// depth 4 must have no children. For example, the root {0,0,0,0} yields children {k,0,0,0} with k
// > 0.
TEST_F(PelcraPeerTest, CategoryTreeGoesOneLevelDeeperEachTime) {
    int leaves = 0;
    // A std::function, so the lambda can call itself by name.
    std::function<void(std::array<int, 4>, int)> walk = [&](std::array<int, 4> node, int depth) {
        const QJsonArray children = Categories(node[0], node[1], node[2], node[3]);
        if (depth == 4) {
            EXPECT_TRUE(children.isEmpty());
            ++leaves;
            return;
        }
        // The root must have three or four children, and any deeper node two to four.
        EXPECT_GE(children.size(), depth == 0 ? 3 : 2);
        EXPECT_LE(children.size(), 4);
        for (const QJsonValue& v : children) {
            const QJsonObject child = v.toObject();
            std::array<int, 4> cl{child.value("cl1").toInt(), child.value("cl2").toInt(),
                                  child.value("cl3").toInt(), child.value("cl4").toInt()};
            for (int level = 0; level < 4; ++level) {
                if (level < depth) {
                    EXPECT_EQ(cl[level], node[level]);
                } else if (level == depth) {
                    EXPECT_GT(cl[level], 0);
                } else {
                    EXPECT_EQ(cl[level], 0);
                }
            }
            EXPECT_TRUE(HasKorean(child.value("categ_name").toString()));
            walk(cl, depth + 1);
        }
    };
    walk({0, 0, 0, 0}, 0);
    // More than 20 leaves, so the walk really went over a full tree.
    EXPECT_GT(leaves, 20);
    // A parent that is not in the tree.
    EXPECT_TRUE(IsFail(Call(
        {{"p_process", "getLectureCategList"}, {"cl1", "9"}, {"cl2", "0"}, {"cl3", "0"}, {"cl4", "0"}})));
    // A node with cl2 set but cl1 = 0 is not in the tree.
    EXPECT_TRUE(IsFail(Call(
        {{"p_process", "getLectureCategList"}, {"cl1", "0"}, {"cl2", "1"}, {"cl3", "0"}, {"cl4", "0"}})));
}

// The pattern tree has three levels: grade, then big unit, then middle unit. At these levels
// pat_no is 0. Under a middle unit come at least two patterns, each with every numeric member and
// a positive pat_no.
TEST_F(PelcraPeerTest, PatternTreeEndsInPatterns) {
    const QJsonArray grades = Patterns(0, 0, 0);
    ASSERT_GE(grades.size(), 2);
    int patterns = 0;
    for (const QJsonValue& g : grades) {
        const int grade = g.toObject().value("grade_no").toInt();
        EXPECT_EQ(g.toObject().value("pat_no").toInt(), 0);
        for (const QJsonValue& b : Patterns(grade, 0, 0)) {
            const int big = b.toObject().value("bunit_no").toInt();
            EXPECT_EQ(b.toObject().value("grade_no").toInt(), grade);
            EXPECT_EQ(b.toObject().value("pat_no").toInt(), 0);
            for (const QJsonValue& m : Patterns(grade, big, 0)) {
                const int middle = m.toObject().value("munit_no").toInt();
                EXPECT_EQ(m.toObject().value("pat_no").toInt(), 0);
                const QJsonArray found = Patterns(grade, big, middle);
                EXPECT_GE(found.size(), 2);
                for (const QJsonValue& p : found) {
                    const QJsonObject pattern = p.toObject();
                    for (const char* member : {"grade_no", "subject_no", "book_no", "bunit_no", "munit_no",
                                               "lunit_no", "pat_no"}) {
                        EXPECT_TRUE(pattern.value(QLatin1String(member)).isDouble()) << member;
                    }
                    EXPECT_EQ(pattern.value("munit_no").toInt(), middle);
                    EXPECT_GT(pattern.value("pat_no").toInt(), 0);
                    EXPECT_TRUE(HasKorean(pattern.value("categ_name").toString()));
                    ++patterns;
                }
            }
        }
    }
    EXPECT_GT(patterns, 20);
    // A big unit of 99 is not in the tree under grade 1.
    EXPECT_TRUE(IsFail(
        Call({{"p_process", "getPatCategList"}, {"grade_no", "1"}, {"bunit_no", "99"}, {"munit_no", "0"}})));
}

// Passage 30001 gets one key. A second lecture with the same passage reuses that key, and another
// passage gets a different one. Passage 0 gives 0. Inserting lecture 1001 again replaces it
// instead of adding a fifth lecture.
TEST_F(PelcraPeerTest, InsertLectureStoresItAndMapsEachPassageToOneKey) {
    const QJsonObject first = Insert(LectureInfo(1001, 30001));
    ASSERT_EQ(first.value("code").toString(), "OK") << Text(first).toStdString();
    const int passageKey = first.value("examtext_key").toInt();
    EXPECT_GT(passageKey, 0);
    // The key sits at the top level of the reply, not under "value".
    EXPECT_FALSE(first.contains("value")) << "the key is a top-level member";

    EXPECT_EQ(Insert(LectureInfo(1002, 30001)).value("examtext_key").toInt(), passageKey);
    const int other = Insert(LectureInfo(1003, 30002)).value("examtext_key").toInt();
    EXPECT_GT(other, 0);
    EXPECT_NE(other, passageKey);
    const QJsonObject noPassage = Insert(LectureInfo(1004, 0));
    EXPECT_EQ(noPassage.value("code").toString(), "OK");
    EXPECT_EQ(noPassage.value("examtext_key"), QJsonValue(0));

    // The same lecture again replaces it.
    QJsonObject renamed = LectureInfo(1001, 30001);
    renamed["lecture_name"] = u"고친 제목"_s;
    EXPECT_EQ(Insert(renamed).value("examtext_key").toInt(), passageKey);
    // 1001 is still first after the replacement, so a replaced lecture keeps its place. Its
    // lecture_info is the renamed text exactly as sent.
    const std::vector<devserver::PelcraPeer::Lecture> lectures = pelcra->Lectures();
    ASSERT_EQ(lectures.size(), 4u);
    EXPECT_EQ(lectures[0].lecture_key, 1001);
    EXPECT_EQ(lectures[0].lecture_info, Text(renamed).toStdString());
    EXPECT_EQ(lectures[0].examtext_key, passageKey);
    EXPECT_EQ(lectures[3].examtext_key, 0);
    EXPECT_EQ(pelcra->Requests().back().at("p_process"), "insertLecture");
}

TEST_F(PelcraPeerTest, MalformedRequestsAreRefusedWithAReason) {
    // Changes one member of a valid lecture: an undefined value removes it, any other value sets
    // it. This keeps each case to a single difference.
    const auto with = [](const char* member, const QJsonValue& value) {
        QJsonObject info = LectureInfo(1001, 30001);
        if (value.isUndefined()) {
            info.remove(QLatin1String(member));
        } else {
            info[QLatin1String(member)] = value;
        }
        return Text(info);
    };
    const struct {
        const char* what;
        QList<std::pair<QString, QString>> fields;
    } cases[] = {
        {"no p_process", {{"lecture_info", with("lecture_key", 1001)}}},
        {"unknown p_process", {{"p_process", "deleteLecture"}}},
        {"no lecture_info", {{"p_process", "insertLecture"}}},
        {"lecture_info not JSON", {{"p_process", "insertLecture"}, {"lecture_info", "lecture_key=1"}}},
        {"lecture_info a list", {{"p_process", "insertLecture"}, {"lecture_info", "[1]"}}},
        {"member missing",
         {{"p_process", "insertLecture"}, {"lecture_info", with("pat_no", QJsonValue::Undefined)}}},
        {"extra member", {{"p_process", "insertLecture"}, {"lecture_info", with("teacher", "x")}}},
        {"key as text", {{"p_process", "insertLecture"}, {"lecture_info", with("lecture_key", "1001")}}},
        {"key 0", {{"p_process", "insertLecture"}, {"lecture_info", with("lecture_key", 0)}}},
        {"fractional", {{"p_process", "insertLecture"}, {"lecture_info", with("cl1", 1.5)}}},
        {"difficulty 5", {{"p_process", "insertLecture"}, {"lecture_info", with("difficulty", 5)}}},
        {"activity 1323", {{"p_process", "insertLecture"}, {"lecture_info", with("activity_id", 1323)}}},
        {"explanation state",
         {{"p_process", "insertLecture"}, {"lecture_info", with("explain_lecture", "SOME")}}},
        {"answer without kind", {{"p_process", "insertLecture"}, {"lecture_info", with("answer", "③")}}},
        {"answer kind not the type",
         {{"p_process", "insertLecture"}, {"lecture_info", with("answer", "2|_|8")}}},
        {"option", {{"p_process", "insertLecture"}, {"lecture_info", with("obj_option", "X")}}},
        {"name as number", {{"p_process", "insertLecture"}, {"lecture_info", with("lecture_name", 7)}}},
        {"negative passage", {{"p_process", "insertLecture"}, {"lecture_info", with("examtext_key", -1)}}},
        {"extra form field", {{"p_process", "insertLecture"}, {"lecture_info", with("cl1", 1)}, {"x", "1"}}},
        {"category not a number",
         {{"p_process", "getLectureCategList"}, {"cl1", "a"}, {"cl2", "0"}, {"cl3", "0"}, {"cl4", "0"}}},
        {"category with a line break",
         {{"p_process", "getLectureCategList"}, {"cl1", "1\n"}, {"cl2", "0"}, {"cl3", "0"}, {"cl4", "0"}}},
        {"category field missing",
         {{"p_process", "getLectureCategList"}, {"cl1", "0"}, {"cl2", "0"}, {"cl3", "0"}}},
        {"pattern field missing", {{"p_process", "getPatCategList"}, {"grade_no", "0"}, {"bunit_no", "0"}}},
    };
    // Every case must be refused with a Korean reason.
    for (const auto& c : cases) {
        EXPECT_TRUE(IsFail(Call(c.fields))) << c.what;
    }
    // Not a form body, and bytes that are not UTF-8.
    EXPECT_TRUE(IsFail(
        QJsonDocument::fromJson(
            SendForm(
                *pelcra,
                {{"p_process", "getPatCategList"}, {"grade_no", "0"}, {"bunit_no", "0"}, {"munit_no", "0"}},
                "application/json")
                .body)
            .object()));
    // "%FF%FE" decodes to bytes that are not valid UTF-8.
    THttpRequest raw;
    raw.method = "POST";
    raw.url =
        QString::fromStdString(pelcra->url()) + QString::fromLatin1(devserver::PelcraPeer::kServletPath);
    raw.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    raw.body = "p_process=insertLecture&lecture_info=%FF%FE";
    EXPECT_TRUE(IsFail(QJsonDocument::fromJson(PerformHttp(raw, kClient).body).object()));
    // No refused request stored a lecture. Each one is still recorded: all the cases plus the two
    // sent after them.
    EXPECT_TRUE(pelcra->Lectures().empty());
    EXPECT_EQ(pelcra->Requests().size(), std::size(cases) + 2);
}

// Only the insertLecture process gets the fault. Each row uses a new lecture key, so "carried out"
// means the last stored lecture has that key. The category list must stay Ok throughout, until it
// gets a fault of its own at the end.
TEST_F(SisterServices, PelcraFaultsShowOnTheirProcessOnly) {
    auto pelcra = StartPelcra();
    pelcra->SetSlowSeconds(1);
    const QList<std::pair<QString, QString>> categories{
        {"p_process", "getLectureCategList"}, {"cl1", "0"}, {"cl2", "0"}, {"cl3", "0"}, {"cl4", "0"}};
    int lectureKey = 2000;
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(devserver::PeerFaultName(c.fault));
        pelcra->SetFault("insertLecture", c.fault);
        // Keys start at 2001, one per row. A lecture stored in an earlier row can never look like
        // this row's.
        ++lectureKey;
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(SeenOfPelcra(SendForm(*pelcra, {{"p_process", "insertLecture"},
                                                  {"lecture_info", Text(LectureInfo(lectureKey, 30001))}})),
                  c.seen);
        EXPECT_EQ(timer.elapsed() >= 1000, c.fault == PeerFault::Slow) << timer.elapsed();
        const auto lectures = pelcra->Lectures();
        EXPECT_EQ(!lectures.empty() && lectures.back().lecture_key == lectureKey, c.carriedOut);
        EXPECT_EQ(SeenOfPelcra(SendForm(*pelcra, categories)), Seen::Ok);
    }
    pelcra->SetFault("insertLecture", PeerFault::None);
    pelcra->SetFault("getLectureCategList", PeerFault::FailReply);
    EXPECT_EQ(SeenOfPelcra(SendForm(*pelcra, categories)), Seen::Fail);
}

// The second peer reads the first one's folder. Passage 30001 must keep its key, and a new passage
// must get a key above it, so the counter was stored too.
TEST_F(SisterServices, PelcraLecturesAndPassageKeysSurviveARestart) {
    int passageKey = 0;
    {
        auto pelcra = StartPelcra();
        const THttpResponse r = SendForm(
            *pelcra, {{"p_process", "insertLecture"}, {"lecture_info", Text(LectureInfo(1001, 30001))}});
        passageKey = QJsonDocument::fromJson(r.body).object().value("examtext_key").toInt();
        ASSERT_GT(passageKey, 0);
    }
    auto pelcra = StartPelcra();
    ASSERT_EQ(pelcra->Lectures().size(), 1u);
    EXPECT_EQ(pelcra->Lectures()[0].examtext_key, passageKey);
    const auto again = [&](int lecture, int passage) {
        return QJsonDocument::fromJson(
                   SendForm(*pelcra, {{"p_process", "insertLecture"},
                                      {"lecture_info", Text(LectureInfo(lecture, passage))}})
                       .body)
            .object()
            .value("examtext_key")
            .toInt();
    };
    EXPECT_EQ(again(1002, 30001), passageKey);
    EXPECT_GT(again(1003, 30002), passageKey);
}

// ------------------------------------------------------------ limits

// A lecture's name: at most 200 characters, none of them a control or an
// invisible format character; an answer at most 20000 characters. Each
// service refuses in its own envelope and stores nothing.
TEST_F(SisterServices, NamesAndTextsBeyondTheirLimitsAreRefused) {
    // The longest allowed name is kPeerNameLength times '가', and the refused one is one character
    // longer. The same goes for answers with kPeerTextLength.
    auto school = StartSchool();
    auto pelcra = StartPelcra();
    const QString longest(devserver::kPeerNameLength, u'가');
    const QString tooLong = longest + u'가';
    const QString longestText(devserver::kPeerTextLength, u'x');

    std::vector<std::pair<std::string, Upload>> schoolRefused = {
        {"name too long", LectureUpload(tooLong)},
        {"answer too long", LectureUpload().Set("answer", longestText + u'x')},
    };
    // Pelcra answers carry the "1|_|" kind before the text. Both the refused and the accepted
    // answers add it on top of the text whose length is tested.
    QList<std::pair<std::string, QJsonObject>> pelcraRefused = {{"name too long", LectureInfo(1001, 0)},
                                                                {"answer too long", LectureInfo(1001, 0)}};
    pelcraRefused[0].second["lecture_name"] = tooLong;
    pelcraRefused[1].second["answer"] = u"1|_|"_s + longestText + u'x';
    // Each forbidden character goes between Korean words, so only that character can cause the
    // refusal.
    for (const TForbiddenCharacter& f : kForbiddenInNames) {
        const QString name = u"보이는"_s + QChar(f.c) + u"이름"_s;
        // The school's fields are code page 949 text, which has only some of
        // these characters: the others cannot reach it.
        if (FromCodePage949(ToCodePage949(name)) == name) {
            // Only characters that survive the round trip through code page 949 reach the school
            // as themselves. Pelcra gets every one of them.
            schoolRefused.emplace_back(f.what, LectureUpload(name));
        }
        QJsonObject info = LectureInfo(1001, 0);
        info["lecture_name"] = name;
        pelcraRefused.append({f.what, info});
    }
    // Two length cases plus at least three forbidden characters that the school can receive.
    ASSERT_GE(schoolRefused.size(), 5u);

    for (const auto& [what, upload] : schoolRefused) {
        const Legacy reply = ReadLegacy(Send(*school, upload).body);
        EXPECT_TRUE(reply.marker && !reply.ok) << what << ": " << reply.payload.toStdString();
        EXPECT_TRUE(HasKorean(reply.payload)) << what;
    }
    for (const auto& [what, info] : pelcraRefused) {
        const QJsonObject reply = QJsonDocument::fromJson(
                                      SendForm(*pelcra, {{"p_process", "insertLecture"}, {"lecture_info", Text(info)}}).body)
                                      .object();
        EXPECT_TRUE(IsFail(reply)) << what << ": " << Text(reply).toStdString();
    }
    // No refusal from either service left anything stored.
    EXPECT_TRUE(school->Items().empty());
    EXPECT_TRUE(pelcra->Lectures().empty());

    // At the limits, both take them.
    EXPECT_TRUE(ReadLegacy(Send(*school, LectureUpload(longest).Set("answer", longestText)).body).ok);
    // Exactly at the limits, both services accept and store one entry each.
    QJsonObject info = LectureInfo(1001, 0);
    info["lecture_name"] = longest;
    info["answer"] = u"1|_|"_s + longestText;
    EXPECT_EQ(QJsonDocument::fromJson(
                  SendForm(*pelcra, {{"p_process", "insertLecture"}, {"lecture_info", Text(info)}}).body)
                  .object()
                  .value("code")
                  .toString(),
              "OK");
    EXPECT_EQ(school->Items().size(), 1u);
    EXPECT_EQ(pelcra->Lectures().size(), 1u);
}

// One name of 100 MB took the service to 1.5 GB. A text part is refused
// once it is longer than any field may be, before the rest of the body.
TEST_F(SisterServices, AHugeSchoolFieldIsRefusedBeforeTheRestOfTheBody) {
    // The request announces 100,000,000 bytes, but only a file part and 200 KiB of lecture_name
    // are sent. The reply must come without the rest of the body. It must name the field in a FAIL
    // envelope and close the connection, since the unread rest of the body cannot be skipped.
    auto school = StartSchool();
    TRawConnection client(school->port(), false);
    ASSERT_TRUE(client.connected());
    const QByteArray start =
        "--XYZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"B000000001.ryx\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\nryx\r\n"
        "--XYZ\r\nContent-Disposition: form-data; name=\"lecture_name\"\r\n"
        "Content-Type: text/plain; charset=EUC-KR\r\n\r\n";
    // The body that follows breaks off inside the lecture_name part, with no closing boundary.
    ASSERT_TRUE(client.Send(QByteArray("POST /action_pages/lecture/") + kLecturePage +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=XYZ\r\n"
                            "Content-Length: 100000000\r\n\r\n" +
                            start + QByteArray(200 * 1024, 'a')));
    const QByteArray reply = client.ReadReply(std::chrono::seconds(10));
    EXPECT_EQ(StatusOf(reply), 200) << reply.left(300).toStdString();
    const Legacy legacy = ReadLegacy(BodyOf(reply));
    EXPECT_TRUE(legacy.marker && !legacy.ok) << legacy.payload.toStdString();
    EXPECT_TRUE(legacy.payload.contains(u"lecture_name"_s)) << legacy.payload.toStdString();
    EXPECT_TRUE(client.ClosedByServer(std::chrono::seconds(10)));
    EXPECT_TRUE(school->Items().empty());
}

// The services kept every request in a list nobody emptied. Now they keep
// what comes only while a test records it.
TEST_F(SisterServices, NothingOfARequestIsKeptAfterItsReplyUnlessRecorded) {
    // Each peer gets one accepted request and one refused request. Without recording, nothing is
    // kept. With recording on, both requests are kept, and switching it off empties the list.
    auto school = StartSchool();
    auto pelcra = StartPelcra();
    const auto sendBoth = [&] {
        Send(*school, LectureUpload());
        Send(*school, LectureUpload().Remove("difficulty"));
        SendForm(*pelcra, {{"p_process", "insertLecture"}, {"lecture_info", Text(LectureInfo(1001, 0))}});
        SendForm(*pelcra, {{"p_process", "deleteLecture"}});
    };
    sendBoth();
    EXPECT_TRUE(school->Requests().empty());
    EXPECT_TRUE(pelcra->Requests().empty());

    school->RecordRequests(true);
    pelcra->RecordRequests(true);
    sendBoth();
    EXPECT_EQ(school->Requests().size(), 2u);
    EXPECT_EQ(pelcra->Requests().size(), 2u);
    school->RecordRequests(false);
    pelcra->RecordRequests(false);
    EXPECT_TRUE(school->Requests().empty());
    EXPECT_TRUE(pelcra->Requests().empty());
}

// ------------------------------------------------------------ with the content server

TEST(SyncPeers, DevServerStartsBothPeersAndNamesThemInItsReadyLine) {
    // Peers on and demo data off. The second harness below leaves the peers off.
    TDevServerHarness harness([](devserver::DevServerOptions& o) {
        o.peers = true;
        o.seedDemo = false;
    });
    devserver::DevServer& server = harness.server();
    ASSERT_NE(server.school(), nullptr);
    ASSERT_NE(server.pelcra(), nullptr);
    const std::string ready = server.ReadyLine();
    // The ready line must end with both peer URLs, in this order.
    const std::string tail = " school=" + server.school()->url() + " pelcra=" + server.pelcra()->url();
    ASSERT_GE(ready.size(), tail.size());
    EXPECT_EQ(ready.substr(ready.size() - tail.size()), tail);
    EXPECT_TRUE(QRegularExpression(u"^http://127\\.0\\.0\\.1:[0-9]+$"_s)
                    .match(QString::fromStdString(server.school()->url()))
                    .hasMatch());
    EXPECT_NE(server.school()->url(), server.pelcra()->url());
    // rfind with position 0 tests whether a string starts with a prefix. Each peer's data must
    // live under the server's "peers" folder.
    EXPECT_EQ(server.school()->dataDir().rfind(server.dataDir() + "/peers/", 0), 0u);
    EXPECT_EQ(server.pelcra()->dataDir().rfind(server.dataDir() + "/peers/", 0), 0u);

    // Each answers 404 beside its own addresses.
    for (const std::string& base : {server.school()->url(), server.pelcra()->url()}) {
        THttpRequest request;
        request.method = "POST";
        // A page that neither service serves. Both must answer it with 404.
        request.url = QString::fromStdString(base) + "/action_pages/lecture/other.jsp";
        request.body = "a=1";
        EXPECT_EQ(PerformHttp(request, kClient).status, 404) << base;
    }

    // Without the peers option the server has no peers, and its ready line names none.
    TDevServerHarness plain([](devserver::DevServerOptions& o) { o.seedDemo = false; });
    EXPECT_EQ(plain.server().school(), nullptr);
    EXPECT_EQ(plain.server().pelcra(), nullptr);
    EXPECT_EQ(plain.server().ReadyLine().find("school="), std::string::npos);
}

} // namespace
