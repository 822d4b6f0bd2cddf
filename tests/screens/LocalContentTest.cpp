/*
 * Checks how TLocalContent uploads concepts and exams from the local store, removes what was sent,
 * and scans the store. The fixture builds the service on a session kit rooted in a temporary
 * folder and gives it an upload function in place of the network. That function records each
 * upload's endpoint name, description and file names, and answers with the next queued reply, or
 * accepts when the queue is empty. Each test writes folders through Concept or WriteBytes and
 * queues replies in the order it expects uploads. It then runs the service and checks what was
 * sent, what stayed on disk and what the prompter was told.
 */
#include "screens/common/LocalContent.h"

#include "SessionKit.h"
#include "net/Envelope.h"
#include "store/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One upload as the service handed it over.
struct TSentUpload {
    // The last part of the upload path, such as createConcept.json.
    QString path;
    QJsonObject description;
    // Base names of the files sent, in the order the service handed them over.
    QStringList names;
};

// The service with uploads that go nowhere: each one is noted and answered
// with the next scripted reply (accepted when none is left).
class LocalContentTest : public ::testing::Test {
protected:
    LocalContentTest() : kit(TestSettings(temp.path(), u"https://127.0.0.1:1"_s)) {}

    // Returns a fresh service on each call. The sent record and the reply queue belong to the
    // fixture, so several services in one test share them.
    TLocalContent Service() {
        return TLocalContent(kit.session, [this](TFileType, const QJsonObject& description, const QStringList& files,
                                                 TPostResult& result, const QString& uploadPath) {
            QStringList names;
            for (const QString& file : files) {
                // Every file the service names must exist when it uploads; a missing one fails the
                // test and prints its path.
                EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
                names << file.section(u'/', -1);
            }
            sent.push_back({uploadPath.section(u'/', -1), description, names});
            const QByteArray reply = replies.empty() ? QByteArray(R"({"code":"OK","value":{}})") : replies.front();
            if (!replies.empty()) {
                replies.pop_front();
            }
            // The reply goes through the real envelope parser with the kit's prompter. A FAIL
            // reply's fail_msg, such as the one in kRefused, therefore ends up in the prompter
            // messages.
            result = ParseJsonEnvelope(reply, kit.prompter, {});
        });
    }

    // A concept folder with its description and the named files.
    void Concept(qint32 key, bool local, const QByteArray& description, const QStringList& names) {
        const QString folder = files.ConceptFolder(key, local);
        // A null array writes no description file at all. Each named file gets the single byte x.
        if (!description.isNull()) {
            ASSERT_TRUE(WriteBytes(u"%1/%2.dat"_s.arg(folder).arg(key), description));
        }
        for (const QString& name : names) {
            ASSERT_TRUE(WriteBytes(folder + u'/' + name, "x"));
        }
    }

    // Declared before kit, so temp.path() is valid when kit is built; files in turn needs
    // kit.layout.
    QTemporaryDir temp;
    TSessionKit kit;
    TContentFiles files{kit.layout};
    std::vector<TSentUpload> sent;
    std::deque<QByteArray> replies;
};

const QByteArray kRefused = R"({"code":"FAIL","value":{"fail_msg":"거절되었습니다."}})";

// Only the key and the local flag are set; the sent descriptions carry the other fields from the
// description file.
TConceptInfo ConceptRecord(qint32 key, bool local) {
    TConceptInfo concept_;
    concept_.concept_key = key;
    concept_.is_local = local;
    return concept_;
}

} // namespace

TEST_F(LocalContentTest, LocalConceptsBecomeServerConceptsAndLeaveTheStoreOnlyWhenAccepted) {
    // Concept 1 says two pages but holds three. Concept 2 is complete, 3 lacks a description, 4
    // lacks files and 5 holds broken JSON. Concept 77 is not local.
    Concept(1, true, R"({"concept_key":1,"concept_name":"두 쪽","image_cnt":2,"cl_key":0})",
            {u"1-zoom-concept2.png"_s, u"1-print-concept.png"_s, u"1-concept.zip"_s, u"1-zoom-concept.png"_s,
             u"1-print-concept2.png"_s, u"1-zoom-concept3.png"_s});
    Concept(2, true, R"({"concept_key":2,"image_cnt":1})", {u"2-concept.zip"_s});
    Concept(3, true, QByteArray(), {u"3-concept.zip"_s});             // no description
    Concept(4, true, R"({"concept_key":4,"image_cnt":1})", {});       // no files
    Concept(5, true, "{\"concept_key\": 5", {u"5-concept.zip"_s});   // unreadable
    // One reply for each expected upload: concept 1 is accepted and concept 2 refused.
    replies = {R"({"code":"OK","value":{}})", kRefused};
    TOwnedList<TConceptInfo> cart;
    for (const auto& [key, local] : {std::pair{1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {77, false}}) {
        cart.push_back(std::make_unique<TConceptInfo>(ConceptRecord(key, local)));
    }
    Service().CreateConcepts(cart, 140);

    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path, u"createConcept.json"_s);
    // Pages beyond the description's count stay home.
    EXPECT_EQ(sent[0].names, (QStringList{u"1-concept.zip"_s, u"1-print-concept.png"_s, u"1-zoom-concept.png"_s,
                                          u"1-print-concept2.png"_s, u"1-zoom-concept2.png"_s}));
    // The key given to CreateConcepts, 140, replaces the file's cl_key of 0. make_user_key arrives
    // as 65, though the file has none.
    EXPECT_EQ(sent[0].description.value("cl_key"_L1).toInt(), 140);
    EXPECT_EQ(sent[0].description.value("make_user_key"_L1).toInt(), 65);
    EXPECT_EQ(sent[0].description.value("concept_name"_L1).toString(), u"두 쪽"_s);
    EXPECT_EQ(sent[1].names, QStringList{u"2-concept.zip"_s});

    // Accepted: what was sent goes (the page beyond the count was not).
    // Refused, incomplete, unreadable: everything stays.
    EXPECT_EQ(QDir(files.ConceptFolder(1, true)).entryList(QDir::Files), QStringList{u"1-zoom-concept3.png"_s});
    for (const qint32 key : {2, 3, 4, 5}) {
        EXPECT_TRUE(QFileInfo::exists(files.ConceptFolder(key, true))) << key;
    }
    // Concepts 3 and 4 are passed over without a message. Only the refusal of 2 and the unreadable
    // description of 5 are reported, in cart order.
    ASSERT_EQ(kit.prompter.messages.size(), 2);
    EXPECT_EQ(kit.prompter.messages[0], u"거절되었습니다."_s);
    EXPECT_TRUE(kit.prompter.messages[1].startsWith(u"설명 파일을 읽을 수 없어 5 개념을 올리지 않았습니다:"_s));
}

TEST_F(LocalContentTest, AnEditedServerConceptIsSentUnchangedAndItsStoreFolderGoesOnceAccepted) {
    struct Case {
        const char* name;
        bool local;
        QByteArray description;
        QStringList files;
        QByteArray reply;
        bool sent;
        bool kept;
        QString message;
    } cases[] = {
        {"server concept", false, R"({"concept_key":7001,"concept_name":"새 이름","image_cnt":1})",
         {u"7001-concept.zip"_s, u"7001-zoom-concept.png"_s}, {}, true, false, {}},
        // A local concept's number names no server concept (7001 may well
        // be another maker's): its edit is never sent, its folder stays.
        {"local concept", true, R"({"concept_key":7001,"image_cnt":0})", {u"7001-concept.zip"_s}, {}, false, true, {}},
        {"refused", false, R"({"concept_key":7001,"image_cnt":1})", {u"7001-concept.zip"_s}, kRefused, true, true,
         u"거절되었습니다."_s},
        // Passed over without a word, as when the screen turns local
        // concepts into server concepts.
        {"no files", false, R"({"concept_key":7001,"image_cnt":1})", {}, {}, false, true, {}},
        {"no description", false, QByteArray(), {u"7001-concept.zip"_s}, {}, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty user folder, so no case sees another case's files.
        DeleteFolderTree(kit.layout.GetUserFolder(), true);
        // The server concept of the same number has its own folder.
        if (c.local) {
            Concept(7001, false, R"({"concept_key":7001,"concept_name":"남의 개념","image_cnt":1})",
                    {u"7001-concept.zip"_s});
        }
        sent.clear();
        kit.prompter.messages.clear();
        Concept(7001, c.local, c.description, c.files);
        // With nothing queued, the upload is accepted.
        if (!c.reply.isEmpty()) {
            replies = {c.reply};
        }
        // True only when the concept was sent and its folder went, which is the server-concept
        // case alone.
        const bool accepted = Service().UploadEditedConcept(ConceptRecord(7001, c.local));
        EXPECT_EQ(accepted, c.sent && !c.kept);
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(sent[0].path, u"editConceptFile.json"_s);
            // Sent unchanged: the description equals the file's JSON, with nothing added, unlike
            // CreateConcepts, which adds cl_key.
            EXPECT_EQ(sent[0].description, QJsonDocument::fromJson(c.description).object());
        }
        // Only the folder of the concept's own kind is checked, so in the local case the server
        // folder made above does not count.
        EXPECT_EQ(QFileInfo::exists(files.ConceptFolder(7001, c.local)), c.kept);
        EXPECT_EQ(kit.prompter.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST_F(LocalContentTest, ExamsOfOneRunShareTheirLocalPassageWhichStaysWhileAFailedExamUsesIt) {
    const auto write = [&](const QString& path, const QByteArray& text) { ASSERT_TRUE(WriteBytes(path, text)); };
    // One local passage, key 900001, that all three exams name through examtext_key and
    // examtext_local.
    const QString passage = files.PassageFolder(900001, u"local_examtext"_s);
    write(passage + u"/900001.dat"_s, R"({"examtext_key":900001})");
    write(passage + u"/900001-text.zip"_s, "x");
    TOwnedList<TExamInfo> cart;
    for (const qint32 key : {11, 12, 13}) {
        const QString folder = files.ExamFolder(key, u"local_exam"_s);
        write(u"%1/%2.dat"_s.arg(folder).arg(key),
              R"({"examtext_key":900001,"examtext_local":"local_examtext","obj_option":"D"})");
        write(u"%1/%2-exam.zip"_s.arg(folder).arg(key), "x");
        TExamInfo exam = Exam(key, 900001);
        exam.exam_local = u"local_exam"_s;
        exam.obj_option = u"D"_s;
        cart.push_back(std::make_unique<TExamInfo>(exam));
    }
    // The passage, the first two exams accepted, the third refused.
    replies = {R"({"code":"OK","value":{"examTextKey":30500}})", R"({"code":"OK","value":{}})",
               R"({"code":"OK","value":{}})", kRefused};
    Service().CreateExams(cart, 140);

    // Four uploads: the passage once, then each exam. The passage reply's key 30500 replaces
    // 900001 in every exam, and examtext_local becomes examtext.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].path, u"createExamText.json"_s);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(sent[i].path, u"createExam.json"_s);
        EXPECT_EQ(sent[i].description.value("examtext_key"_L1).toInt(), 30500);
        EXPECT_EQ(sent[i].description.value("examtext_local"_L1).toString(), u"examtext"_s);
    }
    // Accepted exams 11 and 12 leave the store.
    EXPECT_FALSE(QFileInfo::exists(files.ExamFolder(11, u"local_exam"_s)));
    EXPECT_FALSE(QFileInfo::exists(files.ExamFolder(12, u"local_exam"_s)));
    // The refused exam still names the local passage, which therefore stays.
    EXPECT_TRUE(QFileInfo::exists(files.ExamFolder(13, u"local_exam"_s)));
    // The refused exam's description on disk is left as written, still naming 900001 in
    // local_examtext.
    EXPECT_EQ(ReadFirstLine(files.ExamFolder(13, u"local_exam"_s) + u"/13.dat"_s),
              uR"({"examtext_key":900001,"examtext_local":"local_examtext","obj_option":"D"})"_s);
    EXPECT_TRUE(QFileInfo::exists(passage + u"/900001.dat"_s));
}

TEST_F(LocalContentTest, TheLocalStoreIsScannedThroughNestedFoldersInNaturalOrder) {
    const QString root = files.LocalRoot(u"local_concept"_s);
    // ck-10 and ck-9 test natural order, ck-2 sits in a nested folder, ck-3 holds an array rather
    // than an object, and ck-4 has no description.
    ASSERT_TRUE(WriteBytes(root + u"/ck-10/10.dat"_s, R"({"concept_key":10})"));
    ASSERT_TRUE(WriteBytes(root + u"/ck-9/9.dat"_s, R"({"concept_key":9})"));
    ASSERT_TRUE(WriteBytes(root + u"/deeper/ck-2/2.dat"_s, R"({"concept_key":2})"));
    ASSERT_TRUE(WriteBytes(root + u"/ck-3/3.dat"_s, "[1, 2]"));
    ASSERT_TRUE(WriteBytes(root + u"/ck-4/4-zoom-concept.png"_s, "x"));
    const std::vector<TLocalContent::TLocalItem> items = Service().ScanLocal(u"local_concept"_s, u"건너뜀"_s);
    QList<qint64> keys;
    for (const auto& item : items) {
        keys << item.doc.root()["concept_key"].toInteger();
    }
    // Natural order of the whole path gives ck-9, ck-10, then deeper/ck-2. ck-4, with no
    // description, is neither listed nor reported.
    EXPECT_EQ(keys, (QList<qint64>{9, 10, 2}));
    // Only ck-3 is reported: the caller's label, a colon, then a line with the path.
    EXPECT_EQ(kit.prompter.messages, QStringList{u"건너뜀:\n"_s + root + u"/ck-3/3.dat"_s});
}

// Only what was sent leaves the store: a file of the user's own in the
// item's folder stays, and with it the folder.
TEST_F(LocalContentTest, AfterAnUploadOnlyTheFilesSentAndTheDescriptionGo) {
    // Concept 1 holds a file that is never sent, 2 holds a page beyond its count of 1, and 7002 is
    // a server concept with an extra file.
    Concept(1, true, R"({"concept_key":1,"image_cnt":1})", {u"1-concept.zip"_s, u"1-zoom-concept.png"_s, u"메모.txt"_s});
    Concept(2, true, R"({"concept_key":2,"image_cnt":1})", {u"2-concept.zip"_s, u"2-zoom-concept3.png"_s});
    Concept(7002, false, R"({"concept_key":7002,"image_cnt":1})", {u"7002-concept.zip"_s, u"concept.hwp"_s});
    TOwnedList<TConceptInfo> cart;
    cart.push_back(std::make_unique<TConceptInfo>(ConceptRecord(1, true)));
    cart.push_back(std::make_unique<TConceptInfo>(ConceptRecord(2, true)));
    // One service for both runs. No reply is queued, so all three uploads are accepted.
    TLocalContent service = Service();
    service.CreateConcepts(cart, 140);
    ASSERT_TRUE(service.UploadEditedConcept(ConceptRecord(7002, false)));
    ASSERT_EQ(sent.size(), 3u);

    const auto left = [&](qint32 key, bool local) {
        return QDir(files.ConceptFolder(key, local)).entryList(QDir::Files | QDir::NoDotAndDotDot);
    };
    EXPECT_EQ(left(1, true), QStringList{u"메모.txt"_s});
    // The third page was not sent: it stays.
    EXPECT_EQ(left(2, true), QStringList{u"2-zoom-concept3.png"_s});
    EXPECT_EQ(left(7002, false), QStringList{u"concept.hwp"_s});
    EXPECT_TRUE(kit.prompter.messages.isEmpty()) << kit.prompter.messages.join('|').toStdString();
}

// A file of an item that is a link leading out of the item's folder is
// neither read nor sent: the user is told which file, and nothing goes.
TEST_F(LocalContentTest, ALinkLeadingOutOfTheItemsFolderIsNeverSent) {
    // The link targets live outside the user folder but inside the temporary one.
    const QString outside = temp.path() + u"/outside"_s;
    ASSERT_TRUE(WriteBytes(outside + u"/secret.zip"_s, "secret"));
    ASSERT_TRUE(WriteBytes(outside + u"/secret.dat"_s, R"({"concept_key":3,"image_cnt":0})"));
    struct Case {
        const char* name;
        qint32 key;
        QString linked;  // the file of the item's folder that is a link out
        QString target;
        QString message;
    } cases[] = {
        {"the package", 3, u"3-concept.zip"_s, outside + u"/secret.zip"_s,
         u"올릴 파일이 저장소의 폴더 밖을 가리키는 링크여서 아무것도 올리지 않았습니다:\n"_s},
        {"the description", 3, u"3.dat"_s, outside + u"/secret.dat"_s,
         u"설명 파일이 저장소의 폴더 밖을 가리키는 링크여서 3 개념을 올리지 않았습니다:\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The user folder is wiped only at the start of each case, so after the loop it still
        // holds the second case's linked description.
        DeleteFolderTree(kit.layout.GetUserFolder(), true);
        sent.clear();
        kit.prompter.messages.clear();
        const QString folder = files.ConceptFolder(c.key, true);
        Concept(c.key, true, R"({"concept_key":3,"image_cnt":0})", {u"3-concept.zip"_s});
        ASSERT_TRUE(QFile::remove(folder + u'/' + c.linked));
        // The item's own file is replaced by a link of the same name that points to the outside
        // target.
        ASSERT_TRUE(QFile::link(c.target, folder + u'/' + c.linked));
        TOwnedList<TConceptInfo> cart;
        cart.push_back(std::make_unique<TConceptInfo>(ConceptRecord(c.key, true)));
        Service().CreateConcepts(cart, 140);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(kit.prompter.messages, QStringList{c.message + folder + u'/' + c.linked});
        // The link itself stays, and its target keeps its content.
        EXPECT_TRUE(QFileInfo(folder + u'/' + c.linked).isSymLink());
        EXPECT_EQ(ReadBytes(c.target).isEmpty(), false);
    }
    // A description that leads out is not listed either.
    const std::vector<TLocalContent::TLocalItem> items = Service().ScanLocal(u"local_concept"_s, u"건너뜀"_s);
    EXPECT_TRUE(items.empty());
    ASSERT_FALSE(kit.prompter.messages.isEmpty());
    // The skipped path is the linked 3.dat left over from the second case.
    EXPECT_EQ(kit.prompter.messages.last(), u"건너뜀:\n"_s + files.ConceptFolder(3, true) + u"/3.dat"_s);
}

TEST_F(LocalContentTest, DescriptionsBeyondWhatOneCanHoldAreRefusedNamingTheFile) {
    // A description as large as the one that held the screen up, sparse.
    const auto huge = [&](qint32 key) {
        // The folder must already exist; Concept(2, ...) made it without a description.
        const QString path = files.ConceptFolder(key, true) + u"/%1.dat"_s.arg(key);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        file.write(R"({"concept_key":)");
        // Extends the file to 600 << 20 bytes (629,145,600) without writing them. The content
        // begins as JSON that never closes.
        EXPECT_TRUE(file.resize(qint64{600} << 20));
        return path;
    };
    // Concept 1 claims 2,000,000,000 pages, 2 gets the huge description, and only 3 is valid.
    Concept(1, true, R"({"concept_key":1,"image_cnt":2000000000})", {u"1-concept.zip"_s, u"1-zoom-concept.png"_s});
    Concept(2, true, QByteArray(), {u"2-concept.zip"_s});
    const QString large = huge(2);
    Concept(3, true, R"({"concept_key":3,"image_cnt":1})", {u"3-concept.zip"_s});
    TOwnedList<TConceptInfo> cart;
    for (const qint32 key : {1, 2, 3}) {
        cart.push_back(std::make_unique<TConceptInfo>(ConceptRecord(key, true)));
    }
    Service().CreateConcepts(cart, 140);
    // Only the third goes; the others stay, each refused with its file named.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].names, QStringList{u"3-concept.zip"_s});
    EXPECT_TRUE(QFileInfo::exists(files.ConceptFolder(1, true)));
    EXPECT_TRUE(QFileInfo::exists(files.ConceptFolder(2, true)));
    EXPECT_EQ(kit.prompter.messages,
              (QStringList{TooManyPagesText(1, 2000000000, files.ConceptFolder(1, true) + u"/1.dat"_s),
                           u"설명 파일이 너무 커서 2 개념을 올리지 않았습니다 (64 KB까지 읽습니다):\n%1"_s.arg(large)}));
    // The message names the concept and the page count it claims.
    EXPECT_TRUE(kit.prompter.messages[0].startsWith(u"1 개념의 설명 파일이 쪽수를 2000000000쪽이라고 합니다."_s));

    // Listed from the store: the large one is left out, by name.
    kit.prompter.messages.clear();
    // Concept 3 was accepted, so its files left the store, and 2's description is too large. Only
    // 1 is listed, because a large page count does not stop listing.
    const auto listed = Service().ScanLocalFolders(u"local_concept"_s, u"ck-"_s, u"읽을 수 없는 개념"_s);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].key, 1);
    EXPECT_EQ(kit.prompter.messages,
              QStringList{u"설명 파일이 너무 커서 읽지 않았습니다 (64 KB까지 읽습니다):\n%1"_s.arg(large)});
}
