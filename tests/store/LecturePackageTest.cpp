/*
 * Tests for building lecture packages and for the small lecture files that go into them. The
 * fixture gives each test its own temporary directory, default settings and a folder layout built
 * on it. The tests check that MakeLecturePackage leaves a single encrypted archive in the lecture
 * work folder, names it after the content type, and makes nothing when the type or picture is
 * unusable. Further tests cover PNG size reading from the header, fresh page ids in
 * lectureinfo.xml, and the lecture .dat text file: its lines, its reading back and its size cap.
 */
#include "ArchiveKit.h"
#include "platform/Settings.h"
#include "store/FolderLayout.h"
#include "store/LecturePackage.h"
#include "store/Packages.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace archive_kit;

namespace {

// Returns the path it was given unchanged, so a call can both create the picture and name it in
// one declaration.
QString SavePng(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.save(path, "PNG");
    return path;
}

// The elements of an XML text in document order as "name attr=value ...".
QStringList Elements(const QByteArray& xml) {
    // Only start elements are kept, each with its attributes in document order; text, end tags and
    // the XML declaration are dropped, so formatting differences do not matter.
    QStringList elements;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            QString line = reader.name().toString();
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                line += " " + attribute.name().toString() + "=" + attribute.value().toString();
            }
            elements << line;
        }
    }
    // A parse error fails the calling test but still returns the elements read before the error.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return elements;
}

class LecturePackage : public ::testing::Test {
protected:
    void SetUp() override {
        user.school_key = 1;
        user.user_key = 65;
    }
    QTemporaryDir temp;
    TUserInfo user;
    TSettings settings = DefaultSettings();
    // Members are initialised in declaration order, so temp already exists when its path is taken
    // here.
    TFolderLayout layout{temp.path() + "/roaming", temp.path() + "/programs", user};
};

} // namespace

TEST_F(LecturePackage, ConceptPackageHoldsTheSixEntriesAndNothingElseIsLeft) {
    const QString picture = SavePng(temp.path() + "/zoom.png", 1280, 720);
    const QString work = layout.GetLectureWorkFolder();
    // Left-overs of an earlier lecture are replaced, not packed.
    WriteFile(work + "/lectureinfo.xml", "old");

    const QString path = MakeLecturePackage(layout, settings, "concept", picture);
    // The archive for the concept type is named c.ryx and lands in the work folder.
    ASSERT_EQ(path, work + "/c.ryx");
    // The work folder holds only the archive afterwards: the stale lectureinfo.xml and the staged
    // page files are gone.
    EXPECT_EQ(Snapshot(work).keys(), QStringList{"c.ryx"});

    const std::optional<QStringList> names = EntryNames(path);
    ASSERT_TRUE(names);
    ASSERT_EQ(names->size(), 6);
    // The page id is the folder part of the second entry, e.g. "{…}/bgimg.png" gives "{…}".
    const QString guid = names->at(1).section('/', 0, 0);
    // An upper-case, braced GUID is 38 characters: 32 hex digits, 4 hyphens and 2 braces, the same
    // length checked in EveryLectureInfoGetsAFreshPage.
    EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$")
                    .match(guid)
                    .hasMatch())
        << guid.toStdString();
    // The comparison is ordered, so the entries must be written in exactly this order.
    EXPECT_EQ(*names, (QStringList{"lectureinfo.xml", guid + "/bgimg.png", guid + "/packet.dat",
                                   guid + "/action.dat", guid + "/sound.dat", guid + "/pageinfo.xml"}));

    // Every entry needs the lecture password.
    const QByteArray password = GetLecturePassword(settings).toUtf8();
    // Without a password the entry cannot be read, so ReadEntry yields no value.
    EXPECT_FALSE(ReadEntry(path, "lectureinfo.xml").has_value());
    EXPECT_EQ(Elements(*ReadEntry(path, "lectureinfo.xml", password)),
              (QStringList{"root", "lecture lastdrawno=0", "pages", "page id=" + guid + " frames=0"}));
    // Width and height come from the saved 1280 x 720 PNG.
    EXPECT_EQ(Elements(*ReadEntry(path, guid + "/pageinfo.xml", password)),
              (QStringList{"root", "pageinfo width=1280 height=720",
                           "lectureimage type=LectureImage fileext=.png", "resources lastused=0"}));
    // The background entry is the picture byte for byte.
    EXPECT_EQ(*ReadEntry(path, guid + "/bgimg.png", password), ReadFile(picture));
    // The three data entries exist but are empty.
    for (const char* name : {"packet.dat", "action.dat", "sound.dat"}) {
        EXPECT_EQ(*ReadEntry(path, guid + "/" + name, password), QByteArray()) << name;
    }
    EXPECT_TRUE(ReadEntry(path, "lectureinfo.xml", password)
                    ->startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));

    // The package opens with the lecture password through the program's own
    // unpacking as well.
    const QByteArray pageInfo = *ReadEntry(path, guid + "/pageinfo.xml", password);
    // The delete flag is false here, so a failed attempt leaves the archive for the next call.
    EXPECT_FALSE(UnzipPackage(path, "wrong", false));
    // With the delete flag set, the archive is removed after unpacking, which is why it does not
    // appear among the seven entries below.
    ASSERT_TRUE(UnzipPackage(path, GetLecturePassword(settings), true));
    EXPECT_EQ(Snapshot(work).value(guid + "/pageinfo.xml"), pageInfo);
    // Snapshot lists folders as keys too, so the count is one page folder plus six files.
    EXPECT_EQ(Snapshot(work).size(), 7); // the page folder and the six files
}

TEST_F(LecturePackage, ArchiveNameFollowsTheContentType) {
    const QString picture = SavePng(temp.path() + "/zoom.png", 64, 32);
    EXPECT_EQ(MakeLecturePackage(layout, settings, "exam", picture),
              layout.GetLectureWorkFolder() + "/e.ryx");
    // An empty string means no package was made for this content type.
    EXPECT_EQ(MakeLecturePackage(layout, settings, "examtext", picture), "");
    // Without its background picture no package is made, and the work
    // folder keeps only what was there before.
    EXPECT_EQ(MakeLecturePackage(layout, settings, "concept", temp.path() + "/missing.png"), "");
    // The failed calls left nothing behind; only the exam archive from the first call remains.
    EXPECT_EQ(Snapshot(layout.GetLectureWorkFolder()).keys(), QStringList{"e.ryx"});
}

TEST(LectureFiles, PngSizeReadsTheHeaderOnly) {
    QTemporaryDir temp;
    SavePng(temp.path() + "/wide.png", 1280, 720);
    // 70000 does not fit in 16 bits, so the expected height is 70000 - 65536 = 4464.
    SavePng(temp.path() + "/tall.png", 3, 70000); // only the low 16 bits count
    WriteFile(temp.path() + "/picture.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(40, 'x'));
    // Sixteen bytes: the 8-byte PNG signature, then the IHDR chunk's length and type, ending just
    // before the width field, so no size can be read.
    WriteFile(temp.path() + "/short.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    struct Case {
        const char* file;
        QSize size;
    } cases[] = {
        {"wide.png", {1280, 720}}, {"tall.png", {3, 70000 - 65536}}, {"picture.jpg", {0, 0}},
        {"short.png", {0, 0}},     {"missing.png", {0, 0}},
    };
    for (const Case& c : cases) {
        // Every unreadable case (not a PNG, truncated, missing) gives 0 x 0 rather than an error.
        EXPECT_EQ(PngSize(temp.path() + "/" + c.file), c.size) << c.file;
    }

    // A page on a picture that is not a PNG is described as 0 x 0.
    ASSERT_TRUE(WritePageInfo(temp.path(), temp.path() + "/picture.jpg"));
    // Element 0 is root, so element 1 is the pageinfo element.
    EXPECT_EQ(Elements(ReadFile(temp.path() + "/pageinfo.xml")).value(1), "pageinfo width=0 height=0");
}

TEST(LectureFiles, EveryLectureInfoGetsAFreshPage) {
    QTemporaryDir temp;
    const QString first = WriteLectureInfo(temp.path());
    const QString second = WriteLectureInfo(temp.path());
    // The returned page id is a braced GUID of 38 characters.
    EXPECT_EQ(first.size(), 38);
    EXPECT_NE(first, second);
    // The second call overwrites the file, so its page carries the second id.
    EXPECT_EQ(Elements(ReadFile(temp.path() + "/lectureinfo.xml")).value(3),
              "page id=" + second + " frames=0");
    WriteFile(temp.path() + "/file", "x");
    // When the given folder is a plain file, no id is returned.
    EXPECT_EQ(WriteLectureInfo(temp.path() + "/file"), "");
}

TEST(LectureFiles, LectureDatRoundTrip) {
    QTemporaryDir temp;
    struct Case {
        const char* type;
        const char* kindLine;
    } cases[] = {{"concept", "2"}, {"exam", "1"}, {"c.ryx", "1"}};
    for (const Case& c : cases) {
        // The same path is used in every iteration, so each write replaces the previous file;
        // ryx-folder does not exist beforehand.
        const QString lecture = temp.path() + "/ryx-folder/A000000042.ryx";
        ASSERT_TRUE(WriteLectureDat(lecture, "일차함수 강의", c.type, 754));
        const QString dat = temp.path() + "/ryx-folder/A000000042.dat";
        // The .dat path is the lecture path with its .ryx suffix replaced by .dat.
        EXPECT_EQ(LectureDatPath(lecture), dat);
        // Layout: name, kind line, play seconds, then a fixed 2, each ending in a newline.
        EXPECT_EQ(ReadFile(dat), QByteArray("일차함수 강의\n") + c.kindLine + "\n754\n2\n") << c.type;
        EXPECT_EQ(ReadLectureDat(dat, "lecture_name"), "일차함수 강의");
        EXPECT_EQ(ReadLectureDat(dat, "play_seconds"), "754");
        // An unknown key gives an empty string.
        EXPECT_EQ(ReadLectureDat(dat, "other"), "");
    }
    // CRLF line endings are read the same as plain newlines.
    WriteFile(temp.path() + "/windows.dat", "이름\r\n1\r\n30\r\n2\r\n");
    EXPECT_EQ(ReadLectureDat(temp.path() + "/windows.dat", "play_seconds"), "30");
    EXPECT_EQ(ReadLectureDat(temp.path() + "/windows.dat", "lecture_name"), "이름");
    EXPECT_EQ(ReadLectureDat(temp.path() + "/missing.dat", "lecture_name"), "");
}

TEST(LectureFiles, ALectureDatLargerThanOneCanBeIsNotRead) {
    QTemporaryDir temp;
    // Sparse files: the size without the writing.
    const auto sized = [&](const char* name, const QByteArray& start, qint64 size) {
        const QString path = temp.path() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(start);
        // The bytes past the start are zeros.
        EXPECT_TRUE(file.resize(size));
        return path;
    };
    const QByteArray lines = "이름\n1\n30\n2\n";
    struct Case {
        const char* name;
        QString path;
        const char* seconds;
        bool tooLarge;
    } cases[] = {
        {"as large as one may be", sized("full.dat", lines, kMaxLectureDatBytes), "30", false},
        {"a byte larger", sized("larger.dat", lines, kMaxLectureDatBytes + 1), "", true},
        {"a GiB", sized("huge.dat", lines, qint64{1} << 30), "", true},
        {"a device that never ends", "/dev/zero", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting the flag at the opposite of the expected value proves that ReadLectureDat sets
        // it in both directions.
        bool tooLarge = !c.tooLarge;
        EXPECT_EQ(ReadLectureDat(c.path, "play_seconds", &tooLarge), c.seconds);
        EXPECT_EQ(tooLarge, c.tooLarge);
    }
}
