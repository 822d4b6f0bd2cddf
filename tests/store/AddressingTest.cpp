/*
 * Checks where the store puts content on the server and on disk. Keys are spread into bucket
 * folders by ContentFolderPath and LectureFolderPath, file names come from the name helpers, and
 * server URLs join the base, a fixed files path, the bucket folder and the name. TFolderLayout
 * holds the roaming and program roots and the current user, and builds local folders from the same
 * buckets; some of its getters also create the folder they return. ReadSyncItem takes the layout
 * to place a lecture it reads.
 */
#include "JsonFixture.h"
#include "model/JsonRead.h"
#include "platform/Clock.h"
#include "store/Addressing.h"
#include "store/FolderLayout.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
const QString kBase = QStringLiteral("https://contents.example");

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        // School 1 and user 65 appear as the folders 1/65 in the user paths below.
        user.school_key = 1;
        user.user_key = 65;
    }
    QTemporaryDir temp;
    TUserInfo user;
    // Member order matters: temp and user are declared first, so they are built before the layout
    // that is given them.
    TFolderLayout layout{temp.path() + "/roaming", temp.path() + "/programs", user};
    QString Root() const { return temp.path() + "/roaming/quillfen/numira"; }
};
} // namespace

TEST(Addressing, Buckets) {
    struct Case {
        qint32 key;
        const char* type;
        const char* folder;
    } cases[] = {
        {1234567, "exam", "exam/d6-001/d4-23/d2-45/ek-1234567"},
        {95, "exam", "exam/d6-000/d4-00/d2-00/ek-95"},
        {2147483647, "concept", "concept/d6-2147/d4-48/d2-36/ck-2147483647"},
        {1234567, "examtext", "examtext/d4-123/d2-45/etk-1234567"},
        {9999, "examtext", "examtext/d4-00/d2-99/etk-9999"},
        {55, "examtext", "examtext/d4-00/d2-00/etk-55"},
        {7, "lecture", ""},
    };
    // For 1234567, d6 is the millions (001), d4 the next two digits (23) and d2 the two after
    // (45); d6 is not cut to three digits, so the largest key gives 2147. examtext skips d6 and
    // puts all the ten-thousands in d4, 123 for the same key.
    for (const Case& c : cases) {
        EXPECT_EQ(ContentFolderPath(c.key, c.type), c.folder) << c.key << c.type;
    }
    // The lecture type has no content folder; lectures get their own under lk, 3010203 giving 003,
    // 01 and 02.
    EXPECT_EQ(LectureFolderPath(3010203), "lecture/d6-003/d4-01/d2-02/lk-3010203");
}

TEST(Addressing, FileNames) {
    // Package names are key-type.zip, except that examtext is written as text.
    EXPECT_EQ(GetPackageFileName(1234567, "exam"), "1234567-exam.zip");
    EXPECT_EQ(GetPackageFileName(8, "concept"), "8-concept.zip");
    EXPECT_EQ(GetPackageFileName(8, "examtext"), "8-text.zip");
    EXPECT_EQ(GetPrintPackageFileName(8), "8-print.zip");
    EXPECT_EQ(GetLectureFileName("concept", 42), "A000000042.ryx");
    // The recording name takes A for concept and for c.ryx alike and B for exam, with the key in
    // nine digits.
    EXPECT_EQ(GetLectureFileName("c.ryx", 42), "A000000042.ryx");
    EXPECT_EQ(GetLectureFileName("exam", 42), "B000000042.ryx");
    EXPECT_EQ(GetLectureServerFileName(42, "exam", "ryx"), "42-exam.ryx");
    // With the clock fixed, the stamp runs from year to second with no separators; Reset keeps the
    // fixed time from leaking into other tests.
    Clock::SetFixed(QDateTime(QDate(2026, 12, 1), QTime(9, 8, 7)));
    EXPECT_EQ(MakeStampedName("exam", "12"), "exam_12_20261201090807");
    Clock::Reset();
    // Slashes and backslashes become underscores, a bare .. or an empty name becomes a single
    // underscore, and other characters stay.
    for (const auto& [name, safe] : {std::pair{"책", "책"}, {"../../etc", ".._.._etc"}, {"..", "_"}, {"", "_"},
                                     {"a\\b", "a_b"}}) {
        EXPECT_EQ(SafePathComponent(QString::fromUtf8(name)), QString::fromUtf8(safe)) << name;
    }
}

TEST(Addressing, ServerUrls) {
    // Every URL lies under this files path of the base.
    const QString files = kBase + "/websvr/contents/common/";
    EXPECT_EQ(GetPackageUrl(kBase, 1234567, "exam"), files + "exam/d6-001/d4-23/d2-45/ek-1234567/1234567-exam.zip");
    EXPECT_EQ(GetPackageUrl(kBase, 55, "examtext"), files + "examtext/d4-00/d2-00/etk-55/55-text.zip");
    EXPECT_EQ(GetPrintPackageUrl(kBase, 7, "concept"), files + "concept/d6-000/d4-00/d2-00/ck-7/7-print.zip");
    // Preview names differ by type: exam joins type and kind and ends with the given part, while
    // concept and examtext end with their own name, text for examtext.
    EXPECT_EQ(GetPreviewUrl(kBase, 123, "exam", "card", "obj"),
              files + "exam/d6-000/d4-00/d2-01/ek-123/123-examcard-obj.png");
    EXPECT_EQ(GetPreviewUrl(kBase, 7, "concept", "zoom", "obj"), files + "concept/d6-000/d4-00/d2-00/ck-7/7-zoom-concept.png");
    EXPECT_EQ(GetPreviewUrl(kBase, 55, "examtext", "web", ""), files + "examtext/d4-00/d2-00/etk-55/55-web-text.png");
    EXPECT_EQ(GetLectureFileUrl(kBase, 42, "exam", "ryx"), files + "lecture/d6-000/d4-00/d2-00/lk-42/42-exam.ryx");
    EXPECT_EQ(GetFormatFilePreviewUrl(kBase, "mid", "unit", 3), files + "studybookformatfile/mid/unit/3.png");
    // The lecture type has no package URL, matching its empty content folder.
    EXPECT_EQ(GetPackageUrl(kBase, 1, "lecture"), "");
}

TEST_F(Layout, RootsAndUserFolders) {
    // The default, kovix and the fixture's root share the numira folder; brenwick and pelcra get
    // their own, pelcra under the program root.
    EXPECT_EQ(layout.GetDataRoot(), Root());
    EXPECT_EQ(layout.GetDataRoot("kovix"), Root());
    EXPECT_EQ(layout.GetDataRoot("brenwick"), temp.path() + "/roaming/quillfen/brenwick");
    EXPECT_EQ(layout.GetInstallRoot("pelcra"), temp.path() + "/programs/quillfen/pelcra");
    // Zero keys take the fixture user's 1/65; school 2 with user 0 stays 2/0.
    EXPECT_EQ(layout.GetUserFolder(0, 0), Root() + "/1/65");
    EXPECT_EQ(layout.GetUserFolder(2, 0), Root() + "/2/0");
    EXPECT_EQ(layout.GetLectureUploadFolder(0, 0), Root() + "/1/65/lecture/upload");
    EXPECT_EQ(layout.GetReplyLogPath(), Root() + "/result.log");
    EXPECT_EQ(layout.GetSyncLogPath("2026-12-12"), Root() + "/log/sync_log/2026-12-12.log");
    // The key 12345 lands in the folder 12.
    EXPECT_EQ(layout.GetVxExamFolder(12345), temp.path() + "/roaming/quillfen/brenwick/exam/12");
    EXPECT_EQ(layout.GetChapterImagePath("unit"), temp.path() + "/programs/quillfen/numira/manager/image/studybook/unit_chapter.png");
}

TEST_F(Layout, ContentFolders) {
    EXPECT_EQ(layout.GetLocalContentFolder(1234567, "exam"), Root() + "/1/65/exam/d6-001/d4-23/d2-45/ek-1234567");
    // A local_ kind drops the buckets and sits under that folder name; server uses the buckets as
    // the default does.
    EXPECT_EQ(layout.GetLocalContentFolder(17, "exam", "local_exam"), Root() + "/1/65/local_exam/ek-17");
    EXPECT_EQ(layout.GetLocalContentFolder(17, "examtext", "local_examtext"), Root() + "/1/65/local_examtext/etk-17");
    EXPECT_EQ(layout.GetLocalContentFolder(17, "concept", "server"), Root() + "/1/65/concept/d6-000/d4-00/d2-00/ck-17");
    EXPECT_EQ(layout.GetLocalLectureFolder(42), Root() + "/1/65/lecture/d6-000/d4-00/d2-00/lk-42");
    EXPECT_EQ(layout.GetPelcraContentFolder(5, "exam"), temp.path() + "/roaming/quillfen/pelcra/exam/d6-000/d4-00/d2-00/ek-5");

    const QString package = layout.GetLocalPackagePath(1234567, "exam", false);
    EXPECT_EQ(package, Root() + "/1/65/exam/d6-001/d4-23/d2-45/ek-1234567/1234567-exam.zip");
    // Asking for a package path creates its folder.
    EXPECT_TRUE(QFileInfo(package).dir().exists());
    // The print flag swaps the type part for print, even for examtext.
    EXPECT_EQ(QFileInfo(layout.GetLocalPackagePath(55, "examtext", true)).fileName(), "55-print.zip");

    const QString upload = layout.GetVxUploadFolder();
    EXPECT_EQ(upload, temp.path() + "/roaming/quillfen/brenwick/lecture/1/120106/UPLOAD");
    // The upload folder is created as well.
    EXPECT_TRUE(QDir(upload).exists());
    // A name from outside never leaves the study book folder.
    EXPECT_EQ(layout.GetStudyBookFolder("../../x"), Root() + "/studybook/.._.._x");
}

TEST_F(Layout, PackagePathIsEmptyWhenTheFolderCannotBeMade) {
    QFile blocker(Root());
    // A plain file is placed where the data root folder should go, once its parent exists, so
    // making the package folder must fail and the path comes back empty.
    QDir().mkpath(temp.path() + "/roaming/quillfen");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the data root should be
    blocker.close();
    EXPECT_EQ(layout.GetLocalPackagePath(1, "exam", false), "");
}

TEST_F(Layout, LectureDownloadRecords) {
    auto concept_ = NewLectureDownInfo(42, "concept", "/x");
    // The download path is the folder joined with the A or B recording name.
    EXPECT_EQ(concept_->download_path, "/x/A000000042.ryx");
    EXPECT_EQ(NewLectureDownInfo(42, "exam", "/x")->download_path, "/x/B000000042.ryx");

    const TSyncItem withLecture =
        ReadSyncItem(Doc(R"({"exam_key":5,"lecture_key":42,"content_type":"exam","linkexam_key":"9"})").root(), layout);
    EXPECT_EQ(withLecture.exam->exam_key, 5);
    ASSERT_TRUE(withLecture.lecture);
    EXPECT_EQ(withLecture.lecture->download_path, Root() + "/1/65/lecture/d6-000/d4-00/d2-00/lk-42/42-exam.ryx");
    EXPECT_EQ(withLecture.linkexam_key, 9);
    // A lecture key of 0 gives no lecture record.
    EXPECT_FALSE(ReadSyncItem(Doc(R"({"exam_key":5,"lecture_key":0})").root(), layout).lecture);
}
