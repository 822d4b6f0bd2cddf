/*
 * Checks the store's file helpers: natural ordering of names, text files and their first line,
 * copies and exports, folder deletion that treats links as links, and the test of whether a path
 * lies inside a folder. Each test works in its own QTemporaryDir and builds files with Touch and
 * links with QFile::link. The write tests watch one folder through TDiskEvents, which records the
 * flushes and renames made there. Cases in a table often run in order against the same files, so a
 * later case relies on what an earlier one left.
 */
#include "store/FileUtils.h"

#include "FileFaults.h"
#include "platform/SafeFile.h"
#include "store/Spreadsheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Creates the parent folders and writes the data; an ASSERT here ends only this helper, not the
// test calling it.
void Touch(const QString& path, const QByteArray& data = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}
} // namespace

TEST(FileUtils, CompareNaturalOrdersLikeTheFileBrowser) {
    QStringList names = {"ek-10", "ek-9", "EK-2", "ek-010a", "ek-1", "b", "A", "ek-10b", "ek-007"};
    // Sorting with the comparison alone shows its rules: case is ignored, digit runs compare by
    // value so 9 comes before 10 and 007 counts as 7, and equal numbers fall back to what follows,
    // giving ek-10, ek-010a, ek-10b.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return CompareNatural(a, b) < 0; });
    EXPECT_EQ(names, (QStringList{"A", "b", "ek-1", "EK-2", "ek-007", "ek-9", "ek-10", "ek-010a", "ek-10b"}));
    EXPECT_EQ(CompareNatural("abc", "ABC"), 0);
    // A prefix sorts first.
    EXPECT_LT(CompareNatural("a", "ab"), 0);
    EXPECT_GT(CompareNatural("x100", "x99"), 0);
}

TEST(FileUtils, TextFilesAndFolders) {
    QTemporaryDir temp;
    const QString file = temp.path() + "/deep/er/exam.dat";
    // A missing file reads as an empty line.
    EXPECT_EQ(ReadFirstLine(file), "");
    // The write creates both missing parent folders.
    ASSERT_TRUE(WriteTextFile(file, "{\"exam_name\":\"문항\"}"));
    EXPECT_EQ(ReadFirstLine(file), "{\"exam_name\":\"문항\"}");
    ASSERT_TRUE(WriteTextFile(file, "second"));
    EXPECT_EQ(ReadFirstLine(file), "second");
    // Nothing is left beside the file after the write.
    EXPECT_EQ(QDir(temp.path() + "/deep/er").entryList(QDir::Files), QStringList{"exam.dat"});

    // The existing file is cut to zero bytes.
    ASSERT_TRUE(CreateEmptyFile(file));
    EXPECT_EQ(QFileInfo(file).size(), 0);

    // Only the last suffix of the last component goes; dots in folder names are left.
    EXPECT_EQ(StripExtension("a/b.c/file.tar.gz"), "a/b.c/file.tar");
    EXPECT_EQ(StripExtension("a/b.c/file"), "a/b.c/file");
}

TEST(FileUtils, AFirstLineIsReadOnlyAsFarAsADescriptionGoes) {
    QTemporaryDir temp;
    // A file of the bytes, made as long as size (sparse: nothing written).
    const auto made = [&](const char* name, const QByteArray& bytes, qint64 size = -1) {
        const QString path = temp.path() + u'/' + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Resizing past the written bytes makes the file that long without writing the rest.
        if (size >= 0) {
            EXPECT_TRUE(file.resize(size));
        }
        return path;
    };
    const qint64 gib = qint64{1} << 30;
    // Exactly the limit is still a line; one byte more makes it too long.
    const QByteArray full(kMaxFirstLineBytes, 'x');
    struct Case {
        const char* name;
        QString path;
        QString line;
        bool tooLong;
    } cases[] = {
        {"a line and a huge rest", made("rest.dat", "{\"a\":1}\r\n", gib), u"{\"a\":1}"_s, false},
        {"a huge file without a line break", made("huge.dat", "{\"a\":", gib), QString(), true},
        {"a line as long as may be", made("full.dat", full + "\nrest"), QString::fromLatin1(full), false},
        {"the same without a line break", made("full-end.dat", full), QString::fromLatin1(full), false},
        {"a byte longer", made("longer.dat", full + "x\n"), QString(), true},
        // A device's size says nothing: it is read as far as a line goes.
        {"a device that never ends", u"/dev/zero"_s, QString(), true},
        {"missing", temp.path() + u"/missing.dat"_s, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag starts as the opposite of the expected one, so each case proves ReadFirstLine
        // sets it either way.
        bool tooLong = !c.tooLong;
        // A line is found at the start of a gibibyte file and loses its CR LF; a line with no
        // break that fills the limit comes back whole, and one with more bytes comes back empty.
        EXPECT_EQ(ReadFirstLine(c.path, &tooLong), c.line);
        // A missing file is empty but not too long.
        EXPECT_EQ(tooLong, c.tooLong);
    }
    // The refusal names the file.
    EXPECT_TRUE(FileTooLargeText(u"/a/b.dat"_s).endsWith(u"\n/a/b.dat"_s));
}

// A copy for a tool and an export: their data reaches the disk before they
// take their names, and the folder's names after, as every file the program
// writes.
TEST(FileUtils, CopiesAndExportsReachTheDiskBeforeTheirNames) {
    // Each case writes into the folder that TDiskEvents watches and names the one file it should
    // leave there.
    struct Case {
        const char* name;
        std::function<bool(const QString& folder)> write;
        const char* fileName;
    } cases[] = {
        {"copy", [](const QString& folder) {
             // The source sits outside the watched folder, so only the write into it is recorded.
             Touch(folder + "/../src.hwp", "document");
             return CopyFileTo(folder + "/../src.hwp", folder + "/obj-exam.hwp", folder);
         }, "obj-exam.hwp"},
        {"export", [](const QString& folder) {
             return ExportToSpreadsheet(folder + "/add_linkexam.xlsx", {"a"}, QJsonObject{}, nullptr);
         }, "add_linkexam.xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const QString folder = temp.path() + "/out";
        ASSERT_TRUE(QDir().mkpath(folder));
        const TDiskEvents disk(folder);
        ASSERT_TRUE(c.write(folder));
        // The order is the point: data flushed, then renamed to its name, then the folder flushed.
        EXPECT_EQ(disk.events(), (std::vector<std::string>{"flush data", std::string("rename to ") + c.fileName,
                                                           "flush the folder"}));
        // No temporary or hidden file is left behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{c.fileName});
    }
}

TEST(FileUtils, ACopyReplacesOnlyTheEmptyFileACutCopyLeaves) {
    QTemporaryDir temp;
    Touch(temp.path() + "/src.hwp", "document");
    const QString dest = temp.path() + "/out/obj-exam.hwp";
    // An empty destination, as a cut copy would leave, may be overwritten.
    Touch(dest, "");
    EXPECT_TRUE(CopyFileTo(temp.path() + "/src.hwp", dest, temp.path() + "/out"));
    QFile copied(dest);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "document");
    // An empty source leaves an empty destination alone.
    Touch(temp.path() + "/empty.hwp", "");
    Touch(temp.path() + "/out/other.hwp", "");
    // Copying an empty source onto an empty destination reports failure.
    EXPECT_FALSE(CopyFileTo(temp.path() + "/empty.hwp", temp.path() + "/out/other.hwp", temp.path() + "/out"));
}

TEST(FileUtils, CopyOnlyIntoAFreePlace) {
    QTemporaryDir temp;
    Touch(temp.path() + "/src.png", "new");
    const QString dest = temp.path() + "/out/sub/dest.png";
    EXPECT_TRUE(CopyFileTo(temp.path() + "/src.png", dest, temp.path() + "/out/sub"));
    Touch(temp.path() + "/src.png", "newer");
    // A destination with content is not replaced: the copy fails and the old bytes stay.
    EXPECT_FALSE(CopyFileTo(temp.path() + "/src.png", dest, temp.path() + "/out/sub"));
    // A missing source fails too.
    EXPECT_FALSE(CopyFileTo(temp.path() + "/missing.png", temp.path() + "/out/other.png", temp.path() + "/out"));
    QFile copied(dest);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "new");
}

TEST(FileUtils, DeleteFolderTreeNeverFollowsLinks) {
    QTemporaryDir temp;
    Touch(temp.path() + "/keep/precious.txt");
    Touch(temp.path() + "/work/a/b/c.txt");
    Touch(temp.path() + "/work/top.txt");
    ASSERT_TRUE(QFile::link(temp.path() + "/keep", temp.path() + "/work/a/link"));

    // false empties the folder but keeps it; the link inside is removed and the folder it led to
    // keeps its file.
    EXPECT_TRUE(DeleteFolderTree(temp.path() + "/work", false));
    EXPECT_TRUE(QDir(temp.path() + "/work").exists());
    EXPECT_TRUE(QDir(temp.path() + "/work").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFileInfo::exists(temp.path() + "/keep/precious.txt"));

    // true removes the folder itself.
    EXPECT_TRUE(DeleteFolderTree(temp.path() + "/work", true));
    EXPECT_FALSE(QDir(temp.path() + "/work").exists());
    // All three missing levels are made.
    EXPECT_TRUE(ForceFolder(temp.path() + "/x/y/z"));
    EXPECT_TRUE(QDir(temp.path() + "/x/y/z").exists());
}

// An item folder of the store that is itself a link ("ck-8" leading
// elsewhere), or that holds links to folders and files elsewhere: deleting
// it removes the links and never what they lead to.
TEST(FileUtils, DeleteFolderTreeRemovesAGivenLinkAndLinksBelowAsLinks) {
    QTemporaryDir temp;
    const QString elsewhere = temp.path() + "/elsewhere";
    Touch(elsewhere + "/8.dat");
    Touch(elsewhere + "/unrelated.txt");
    Touch(elsewhere + "/sub/deep.txt");
    Touch(temp.path() + "/lone.txt");
    const QString store = temp.path() + "/store";
    ASSERT_TRUE(ForceFolder(store + "/ck-9"));
    ASSERT_TRUE(QFile::link(elsewhere, store + "/ck-8"));
    ASSERT_TRUE(QFile::link(elsewhere, store + "/ck-9/folder-link"));
    ASSERT_TRUE(QFile::link(temp.path() + "/lone.txt", store + "/ck-9/file-link"));
    ASSERT_TRUE(QFile::link(temp.path() + "/gone", store + "/ck-9/broken-link"));
    // Checked after every case: nothing outside the store may go.
    const QStringList outside = {elsewhere + "/8.dat", elsewhere + "/unrelated.txt", elsewhere + "/sub/deep.txt",
                                 temp.path() + "/lone.txt"};

    struct Case {
        const char* name;
        QString folder;
        bool removeFolder;
        bool result;
        bool folderLeft;
    } cases[] = {
        // Emptying a link would empty what it leads to: it is not done.
        {"a link, emptied only", store + "/ck-8", false, false, true},
        {"a link, removed", store + "/ck-8", true, true, false},
        {"a folder of links, emptied", store + "/ck-9", false, true, true},
        {"a folder of links, removed", store + "/ck-9", true, true, false},
    };
    // The cases run in order on the same links: the second removes the ck-8 link the first left,
    // and the fourth removes ck-9 after the third emptied it of its folder, file and broken links.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeleteFolderTree(c.folder, c.removeFolder), c.result);
        // A link counts as left even when broken, hence isSymLink beside exists.
        EXPECT_EQ(QFileInfo(c.folder).isSymLink() || QFileInfo::exists(c.folder), c.folderLeft);
        for (const QString& path : outside) {
            EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        }
    }
    // After all four cases the store is empty.
    EXPECT_TRUE(QDir(store).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// After an upload only what was sent goes: a file of someone else's in the
// item folder stays, and so does the folder with it.
TEST(FileUtils, OnlyTheListedFilesGoAndTheFolderOnceEmpty) {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/ck-3";
    // The files the upload sent; notes.txt stands for a file of someone else's.
    const QStringList sent = {folder + "/3.dat", folder + "/3-concept.zip", folder + "/3-zoom-concept.png"};
    for (const QString& file : sent) {
        Touch(file);
    }
    Touch(folder + "/notes.txt");
    Touch(temp.path() + "/target.png");
    ASSERT_TRUE(QFile::link(temp.path() + "/target.png", folder + "/3-print-concept.png"));

    // A listed link and a listed missing file do not fail the call.
    EXPECT_TRUE(DeleteFilesThenEmptyFolder(sent + QStringList{folder + "/3-print-concept.png", folder + "/missing.png"},
                                           folder));
    for (const QString& file : sent) {
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    }
    // The link is gone as a link while its target stays.
    EXPECT_FALSE(QFileInfo(folder + "/3-print-concept.png").isSymLink());
    EXPECT_TRUE(QFileInfo(temp.path() + "/target.png").isFile());
    // An unlisted file stays, and so does the folder.
    EXPECT_TRUE(QFileInfo(folder + "/notes.txt").isFile());

    // Once its last file is deleted, the folder goes too.
    EXPECT_TRUE(DeleteFilesThenEmptyFolder({folder + "/notes.txt"}, folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(FileUtils, APathResolvesInsideItsFolderOnlyWithoutLinksLeadingOut) {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/item";
    Touch(folder + "/own.png");
    Touch(folder + "/sub/deeper.png");
    Touch(temp.path() + "/outside.png");
    Touch(temp.path() + "/item-sibling/file.png");
    ASSERT_TRUE(QFile::link(folder + "/own.png", folder + "/inner-link.png"));
    ASSERT_TRUE(QFile::link(temp.path() + "/outside.png", folder + "/outer-link.png"));
    ASSERT_TRUE(QFile::link(temp.path() + "/item-sibling", folder + "/sibling"));
    // A link to the folder itself, for the case of a folder that is a link.
    ASSERT_TRUE(QFile::link(folder, temp.path() + "/item-link"));
    // A folder reached through a link of its parents is still the folder.
    ASSERT_TRUE(QFile::link(temp.path(), temp.path() + "/parent-link"));

    struct Case {
        QString path;
        QString folder;
        bool inside;
    } cases[] = {
        {folder + "/own.png", folder, true},
        {folder + "/sub/deeper.png", folder, true},
        {folder + "/inner-link.png", folder, true},
        {folder + "/sub/../own.png", folder, true},
        {temp.path() + "/parent-link/item/own.png", temp.path() + "/parent-link/item", true},
        {folder + "/outer-link.png", folder, false},
        {folder + "/sibling/file.png", folder, false},
        {folder + "/../outside.png", folder, false},
        {temp.path() + "/item-sibling/file.png", folder, false},
        {folder + "/missing.png", folder, false},
        {folder, folder, false},
        // The folder itself a link: nothing lies inside it.
        {temp.path() + "/item-link/own.png", temp.path() + "/item-link", false},
        {folder + "/own.png", temp.path() + "/no-such-folder", false},
        {folder + "/own.png", QString(), false},
    };
    for (const Case& c : cases) {
        // Inside means the path exists, is not the folder itself and still lies within the folder
        // once links and .. are resolved; item-sibling shares the text prefix item yet is outside,
        // and a folder that is a link, missing or empty contains nothing.
        EXPECT_EQ(ResolvesInside(c.path, c.folder), c.inside) << c.path.toStdString() << " in " << c.folder.toStdString();
    }
}
