/*
 * Tests for zipping and unzipping password-protected packages. They cover the passwords per
 * package kind, round trips, the encryption itself, and refusal of unsafe or oversized archives
 * before any file in the target folder changes. They also check the rollback when a write or
 * rename fails, the fsync-before-rename order, deletion of zipped sources only on success, and
 * interchange with Info-ZIP. Faults and call tracing come from TFileSystemCallsOverride, which
 * replaces the file system calls for the scope of the object. Crafted archives (WriteCrafted,
 * PatchBytes, SetDeclaredSize) produce entries that ZipFiles would never write. Each test works in
 * its own QTemporaryDir.
 */
#include "FileFaults.h"
#include "ArchiveKit.h"
#include "platform/SafeFile.h"
#include "platform/Settings.h"
#include "store/Packages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace archive_kit;

namespace {

// Equal to the default non-print exam password checked in PasswordsByPackageKind.
const QString kPassword = QStringLiteral("gorvint_##49");

// A package source with subfolders, Korean names, an empty file, a hidden
// file and enough repetitive text to be deflated.
QMap<QString, QByteArray> SampleTree() {
    // 2000 numbered lines of the same words, so the text deflates well.
    QByteArray text;
    for (int i = 0; i < 2000; ++i) {
        text += "문항 본문 " + QByteArray::number(i) + "\n";
    }
    QByteArray binary;
    // 70000 bytes from a fixed formula, so every call returns identical content.
    for (int i = 0; i < 70000; ++i) {
        binary += static_cast<char>((i * 7919) % 251);
    }
    // Keys with slashes need their parent folders created when planted and recreated when
    // unpacked.
    return {
        {"exam.hwp", text}, {"그림/문제 1.png", binary}, {"그림/해설/풀이.txt", "풀이"}, {"empty.dat", ""},
        {".hidden", "h"},
    };
}

void Plant(const QString& folder, const QMap<QString, QByteArray>& tree) {
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        // No folder is made beforehand, so WriteFile has to create the missing parent folders
        // itself.
        WriteFile(folder + "/" + it.key(), it.value());
    }
}

// Bytes that do not compress.
QByteArray Noise(qint64 size) {
    // A fixed seed makes every call return the same bytes for the same size.
    std::mt19937 random(20240611);
    QByteArray data(size, Qt::Uninitialized);
    for (char& byte : data) {
        // Only the low 8 bits of each 32-bit draw are kept.
        byte = static_cast<char>(random());
    }
    return data;
}

QMap<QString, QByteArray> FilesOnly(const QMap<QString, QByteArray>& tree) {
    QMap<QString, QByteArray> files;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        // Snapshot reports folders as keys ending in '/'; dropping them lets a tree be compared by
        // file contents alone.
        if (!it.key().endsWith('/')) {
            files.insert(it.key(), it.value());
        }
    }
    return files;
}

} // namespace

TEST(Packages, PasswordsByPackageKind) {
    const TSettings settings = DefaultSettings();
    struct Case {
        const char* type;
        bool print;
        const char* password;
    } cases[] = {
        {"exam", false, "gorvint_##49"},
        {"exam", true, "vindoseka_##52"},
        {"examtext", false, "plumark_##61"},
        {"examtext", true, "brolquame_##38"},
        {"concept", false, "stribelony_##85"},
        {"concept", true, ""},
        {"lecture", false, "Wq8#rT2m!Lk4vB9z_Hd3"},
        {"lecture", true, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPackagePassword(settings, c.type, c.print), c.password)
            << c.type << " print=" << c.print;
    }
    EXPECT_EQ(GetLecturePassword(settings), "Wq8#rT2m!Lk4vB9z_Hd3");

    // Overriding the settings entry changes the result, so the password is looked up in the given
    // settings on every call.
    TSettings changed = settings;
    changed.packagePasswords["exam"] = "other";
    EXPECT_EQ(GetPackagePassword(changed, "exam", false), "other");
}

TEST(Packages, RoundTripKeepsTheTreeAndReplacesExistingFiles) {
    struct Case {
        const char* name;
        QString password;
    } cases[] = {{"encrypted", kPassword}, {"plain (concept print)", QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const QString source = temp.path() + "/source";
        Plant(source, SampleTree());
        // A folder listed as a whole is recursed into; files can be listed
        // one by one, with Windows separators too.
        ASSERT_TRUE(ZipFiles(source, "1234-exam.zip", c.password, false,
                             {"그림", "exam.hwp", "empty.dat", ".hidden"}));
        // Backslashes in a listed path become forward slashes in the stored entry name.
        ASSERT_TRUE(ZipFiles(source, "again.zip", c.password, false, {"그림\\해설\\풀이.txt"}));
        EXPECT_EQ(*EntryNames(source + "/again.zip"), QStringList{"그림/해설/풀이.txt"});

        const QString target = temp.path() + "/target";
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_TRUE(QFile::copy(source + "/1234-exam.zip", target + "/1234-exam.zip"));
        // exam.hwp gets replaced by the archive's version, while unrelated.txt is not in the
        // archive and must survive.
        WriteFile(target + "/exam.hwp", "old content");
        WriteFile(target + "/unrelated.txt", "stays");

        QString error;
        // The delete flag removes the archive on success, which is why the expected tree has no
        // 1234-exam.zip.
        ASSERT_TRUE(UnzipPackage(target + "/1234-exam.zip", c.password, true, &error)) << error.toStdString();
        QMap<QString, QByteArray> expected = SampleTree();
        expected.insert("unrelated.txt", "stays");
        EXPECT_EQ(FilesOnly(Snapshot(target)), expected);
        EXPECT_TRUE(QFileInfo(target + "/그림/해설").isDir());

        // Without the delete flag the archive stays.
        ASSERT_TRUE(UnzipPackage(source + "/again.zip", c.password, false));
        EXPECT_TRUE(QFileInfo::exists(source + "/again.zip"));
    }
}

TEST(Packages, EntriesAreEncryptedWithThePassword) {
    QTemporaryDir temp;
    Plant(temp.path(), {{"a.txt", "secret text"}});
    ASSERT_TRUE(ZipFiles(temp.path(), "p.zip", kPassword, false, {"a.txt"}));
    // Both a missing and a wrong password fail to read the entry; only the right password reveals
    // the plain text.
    EXPECT_FALSE(ReadEntry(temp.path() + "/p.zip", "a.txt").has_value());
    EXPECT_FALSE(ReadEntry(temp.path() + "/p.zip", "a.txt", "wrong").has_value());
    EXPECT_EQ(ReadEntry(temp.path() + "/p.zip", "a.txt", kPassword.toUtf8()), QByteArray("secret text"));
}

TEST(Packages, WrongOrMissingPasswordFailsAndLeavesNothing) {
    struct Case {
        const char* name;
        QString password;
        bool deleteArchive;
    } cases[] = {
        {"wrong password", "wrong", false}, {"no password", QString(), false}, {"wrong, delete", "x", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const QString source = temp.path() + "/source";
        Plant(source, SampleTree());
        ASSERT_TRUE(ZipFiles(source, "p.zip", kPassword, false, {"exam.hwp", "그림"}));
        const QString target = temp.path() + "/target";
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_TRUE(QFile::copy(source + "/p.zip", target + "/p.zip"));

        QString error;
        EXPECT_FALSE(UnzipPackage(target + "/p.zip", c.password, c.deleteArchive, &error));
        // A failure always comes with a message for the user.
        EXPECT_FALSE(error.isEmpty());
        const QMap<QString, QByteArray> left = Snapshot(target);
        if (c.deleteArchive) {
            // Nothing was unpacked, and the archive itself was deleted as requested.
            EXPECT_TRUE(left.isEmpty()) << left.keys().join(", ").toStdString();
        } else {
            EXPECT_EQ(left.keys(), QStringList{"p.zip"});
        }
    }
}

TEST(Packages, MissingOrBrokenArchiveFails) {
    QTemporaryDir temp;
    QString error;
    // An absent archive fails with a message instead of creating the target.
    EXPECT_FALSE(UnzipPackage(temp.path() + "/none.zip", {}, true, &error));
    EXPECT_FALSE(error.isEmpty());

    WriteFile(temp.path() + "/broken.zip", "PK\x03\x04 not really");
    EXPECT_FALSE(UnzipPackage(temp.path() + "/broken.zip", {}, true));
    // Even a damaged archive is removed when the delete flag is set, and nothing is extracted from
    // it.
    EXPECT_TRUE(Snapshot(temp.path()).isEmpty());
}

TEST(Packages, UnsafeEntriesRefuseTheWholeArchive) {
    struct Case {
        const char* name;
        QList<TCraftedEntry> entries;
        bool linkedFolderInTarget = false;
    };
    // Each archive starts with a harmless entry, which must not come out
    // either.
    const TCraftedEntry good{"good.txt", "good"};
    // Each case names an entry that would resolve outside the package folder or through a link.
    const Case cases[] = {
        {"parent folder", {good, {"../evil.txt", "evil"}}},
        {"parent folder deeper", {good, {"sub/../../evil.txt", "evil"}}},
        {"parent folder, Windows separators", {good, {"..\\evil.txt", "evil"}}},
        {"absolute path", {good, {"/ABSOLUTE/evil.txt", "evil"}}},
        {"drive letter", {good, {"C:/evil.txt", "evil"}}},
        {"symbolic link", {good, {"link", "../outside", TEntryKind::SymbolicLink}}},
        {"through a linked folder already there", {good, {"linked/evil.txt", "evil"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const QString outside = temp.path() + "/outside";
        const QString package = temp.path() + "/package";
        ASSERT_TRUE(QDir().mkpath(outside));
        ASSERT_TRUE(QDir().mkpath(package));
        if (c.linkedFolderInTarget) {
            // package/linked points at outside, so writing linked/evil.txt would land outside the
            // package folder.
            ASSERT_TRUE(QFile::link(outside, package + "/linked"));
        }
        QList<TCraftedEntry> entries = c.entries;
        for (TCraftedEntry& entry : entries) {
            // The placeholder becomes the real outside folder, so the absolute entry points at an
            // existing folder inside the temporary directory.
            entry.name.replace("/ABSOLUTE", outside.toUtf8());
        }
        ASSERT_TRUE(WriteCrafted(package + "/p.zip", entries));
        const QMap<QString, QByteArray> before = Snapshot(package);

        QString error;
        EXPECT_FALSE(UnzipPackage(package + "/p.zip", {}, false, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(Snapshot(outside).isEmpty());
        EXPECT_TRUE(Snapshot(temp.path() + "/ABSOLUTE").isEmpty());
        EXPECT_FALSE(QFileInfo::exists(temp.path() + "/evil.txt"));
        // The same keys as before means the harmless good.txt was not extracted either and the
        // archive was kept.
        EXPECT_EQ(Snapshot(package).keys(), before.keys());
    }
}

// Archives refused as a whole before any file in their folder is replaced:
// the folder holds afterwards what it held before, the archive only when it
// was not to be deleted.
TEST(Packages, RefusedArchivesLeaveTheFolderAsItWas) {
    // SecondNameLikeFirst writes two distinct names and then patches the second into the first,
    // giving a duplicate entry name. SmallDeclaredSize makes the archive's recorded size of
    // big.bin 1000 bytes, far below its real size.
    enum class TTamper { None, SecondNameLikeFirst, SmallDeclaredSize };
    struct Case {
        const char* name;
        const char* errorPart;
        QList<TCraftedEntry> entries;
        TTamper tamper = TTamper::None;
        bool deleteArchive = false;
        // The default limit converted from megabytes to bytes by shifting 20 bits.
        qint64 maxUnpackedBytes = qint64(kDefaultMaxUnpackedMegabytes) << 20;
    };
    const TCraftedEntry good{"good.txt", "new good"};
    // A few kilobytes packed; far more than 100 times that unpacked.
    const QByteArray zeros(3 << 20, '\0');
    // Expected error prefixes, matched with contains so the variable tail (names, sizes) does not
    // matter.
    const char* const twice = "같은 이름의 항목이 둘 이상 있어 풀지 않았습니다: ";
    const char* const tooLarge = "압축을 푼 크기가 허용된 크기(";
    const Case cases[] = {
        {"one name twice",
         twice,
         {good, {"dup.txt", "new 1"}, {"dpp.txt", "new 2"}},
         TTamper::SecondNameLikeFirst},
        {"one name, once with Windows separators",
         twice,
         {good, {"sub/x.txt", "new 1"}, {"sub\\x.txt", "new 2"}}},
        {"one name, once with a dot folder", twice, {good, {"x.txt", "new 1"}, {"./x.txt", "new 2"}}},
        {"an entry named like the archive",
         "압축 파일과 같은 이름의 항목이 있어 풀지 않았습니다: p.zip",
         {good, {"p.zip", "inner"}},
         TTamper::None,
         true},
        {"more than 100 times its own size", tooLarge, {good, {"big.bin", zeros}}},
        {"more than the configured size",
         "압축을 푼 크기가 허용된 크기(200 KB)를 넘어 풀지 않았습니다: ",
         {good, {"noise.bin", Noise(300 * 1024)}},
         TTamper::None,
         false,
         200 * 1024},
        {"a directory that understates the size",
         tooLarge,
         {good, {"big.bin", zeros}},
         TTamper::SmallDeclaredSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const QString folder = temp.path() + "/package";
        // The folder is prefilled with every name the archives would overwrite, so any partial
        // extraction would change a compared value.
        Plant(folder, {{"good.txt", "old good"}, {"dup.txt", "old"}, {"x.txt", "old"}, {"sub/x.txt", "old"}});
        const QString archive = folder + "/p.zip";
        ASSERT_TRUE(WriteCrafted(archive, c.entries));
        if (c.tamper == TTamper::SecondNameLikeFirst) {
            ASSERT_TRUE(PatchBytes(archive, "dpp.txt", "dup.txt"));
        } else if (c.tamper == TTamper::SmallDeclaredSize) {
            ASSERT_TRUE(SetDeclaredSize(archive, "big.bin", 1000));
        }
        // The archive is left out of the comparison because whether it remains depends on the
        // delete flag, which is checked separately.
        const auto withoutArchive = [&folder] {
            QMap<QString, QByteArray> files = Snapshot(folder);
            files.remove("p.zip");
            return files;
        };
        const QMap<QString, QByteArray> before = withoutArchive();

        QString error;
        // The 300 KiB of noise cannot compress, so only the 200 KiB configured limit refuses it.
        // The understated case expects refusal anyway, so the limit must not rest on the recorded
        // size alone.
        EXPECT_FALSE(UnzipPackage(archive, {}, c.deleteArchive, &error, c.maxUnpackedBytes));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorPart))) << error.toStdString();
        EXPECT_EQ(withoutArchive(), before);
        // The archive exists afterwards exactly when it was not to be deleted.
        EXPECT_NE(QFileInfo::exists(archive), c.deleteArchive);
    }
}

// The configured size bounds the unpacked total, that total included.
TEST(Packages, ConfiguredSizeLimitsTheUnpackedTotal) {
    TSettings settings = DefaultSettings();
    settings.maxUnpackedMegabytes = 1;
    const qint64 limit = MaxUnpackedBytes(settings);
    // One megabyte is 1 << 20 = 1048576 bytes.
    ASSERT_EQ(limit, 1 << 20);
    // Noise keeps the packed size close to the unpacked size, so the ratio rule cannot refuse the
    // archive and only the configured limit decides.
    const QByteArray half = Noise(limit / 2);
    struct Case {
        qint64 total;
        bool unpacks;
    } cases[] = {{limit, true}, {limit + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        QTemporaryDir temp;
        ASSERT_TRUE(
            WriteCrafted(temp.path() + "/p.zip", {{"a.bin", half}, {"b.bin", Noise(c.total - half.size())}}));
        QString error;
        EXPECT_EQ(UnzipPackage(temp.path() + "/p.zip", {}, false, &error, limit), c.unpacks)
            << error.toStdString();
        // Refusal happens before anything is written, so even a.bin, which alone fits, stays
        // absent.
        EXPECT_EQ(QFileInfo::exists(temp.path() + "/a.bin"), c.unpacks);
    }
}

// A disk that fills up while the files come out, or a move into place that
// fails after others were made: what was replaced is put back, new files and
// folders go again, and the user reads why.
TEST(Packages, AFailureWhileUnpackingLeavesTheFolderAsItWas) {
    struct Case {
        const char* name;
        bool atRename; // else while writing
        int error;
        const char* text; // %1: the folder
    } cases[] = {
        {"disk full while writing", false, ENOSPC,
         "디스크 공간이 부족하여 %1/a.txt 파일을 저장하지 못했습니다."},
        {"last move refused", true, EACCES, "%1 폴더에 쓸 수 없어 z.txt 파일을 저장하지 못했습니다."},
        {"last move fails otherwise", true, EIO, "%1/z.txt 파일을 저장하지 못했습니다: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const QString folder = temp.path() + "/package";
        Plant(folder, {{"a.txt", "old a"}, {"keep.txt", "keep"}});
        ASSERT_TRUE(
            WriteCrafted(folder + "/p.zip", {{"a.txt", "new a"}, {"new/b.txt", "b"}, {"z.txt", "z"}}));
        const QMap<QString, QByteArray> before = Snapshot(folder);

        // FailingCalls gets the errno, whether to fail at the rename rather than while writing,
        // and a test on the destination path. The override applies only for this object's
        // lifetime, so each case gets fresh injected calls.
        const TFileSystemCallsOverride injected(
            FailingCalls(c.error, c.atRename, [](const char* to) { return QByteArray(to).endsWith("/z.txt"); }));
        QString text;
        EXPECT_FALSE(UnzipPackage(folder + "/p.zip", {}, false, &text));
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.text).arg(folder))) << text.toStdString();
        // Snapshot holds both old files and the archive, so the replaced a.txt must be back with
        // its old content and new/b.txt with its folder removed.
        EXPECT_EQ(Snapshot(folder), before);
    }
}

// The same without injected faults: a folder the user may not write into
// (meaningless for root, who writes anywhere).
TEST(Packages, AMoveIntoAReadOnlyFolderPutsBackWhatWasReplaced) {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/package";
    Plant(folder, {{"a.txt", "old a"}, {"locked/c.txt", "old c"}});
    ASSERT_TRUE(WriteCrafted(folder + "/p.zip", {{"a.txt", "new a"}, {"locked/c.txt", "new c"}}));
    const QMap<QString, QByteArray> before = Snapshot(folder);
    const QByteArray locked = QFile::encodeName(folder + "/locked");
    // Removing write permission makes the move into locked fail for a normal user.
    ASSERT_EQ(::chmod(locked.constData(), 0555), 0);
    struct Unlock {
        QByteArray path;
        // Restores write permission when the test ends, even on skip or failure, so QTemporaryDir
        // can remove the tree.
        ~Unlock() { ::chmod(path.constData(), 0755); }
    } unlock{locked};
    // Root can write regardless of mode bits, so the failure this test needs cannot happen.
    if (::access(locked.constData(), W_OK) == 0) {
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    QString text;
    EXPECT_FALSE(UnzipPackage(folder + "/p.zip", {}, false, &text));
    EXPECT_EQ(text, folder + "/locked 폴더에 쓸 수 없어 c.txt 파일을 저장하지 못했습니다.");
    EXPECT_EQ(Snapshot(folder), before);
}

// Every file's data is on the disk before the first one takes its place, and
// each folder that gained or changed a name is flushed after the last move.
TEST(Packages, UnpackedFilesAreOnDiskBeforeTheyMoveAndTheirFoldersAfter) {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/package";
    Plant(folder, {{"a.txt", "old a"}});
    ASSERT_TRUE(WriteCrafted(folder + "/p.zip", {{"a.txt", "new a"}, {"sub/b.txt", "b"}}));

    // Identifies which folder an fsynced descriptor refers to by comparing device and inode with
    // the named path.
    const auto sameFolder = [](const struct stat& synced, const QString& path) {
        struct stat named {};
        return ::stat(QFile::encodeName(path).constData(), &named) == 0 && named.st_ino == synced.st_ino &&
               named.st_dev == synced.st_dev;
    };
    QStringList events;
    TFileSystemCalls watch;
    // Performs the real rename and records the destination relative to the package folder.
    watch.rename = [&](const char* from, const char* to) {
        const int result = ::rename(from, to);
        events << "move " + QDir(folder).relativeFilePath(QFile::decodeName(to));
        return result;
    };
    // Classifies each fsync as file data or one of the two folders before passing it to the real
    // fsync.
    watch.sync = [&](int fd) {
        struct stat synced {};
        ::fstat(fd, &synced);
        if (!S_ISDIR(synced.st_mode)) {
            events << "data";
        } else if (sameFolder(synced, folder)) {
            events << "folder .";
        } else if (sameFolder(synced, folder + "/sub")) {
            events << "folder sub";
        } else {
            events << "another folder";
        }
        return ::fsync(fd);
    };
    const TFileSystemCallsOverride watching(watch);
    QString error;
    ASSERT_TRUE(UnzipPackage(folder + "/p.zip", {}, false, &error)) << error.toStdString();

    // Two data flushes (a.txt, b.txt), two moves and two folder flushes, with no extra syncs.
    ASSERT_EQ(events.size(), 6) << events.join(", ").toStdString();
    // Both files are flushed before the first move, and the moves come in archive order.
    EXPECT_EQ(events.mid(0, 4), (QStringList{"data", "data", "move a.txt", "move sub/b.txt"}));
    QStringList folders = events.mid(4);
    // Sorted because the test does not fix the order in which the two folders are flushed.
    folders.sort();
    EXPECT_EQ(folders, (QStringList{"folder .", "folder sub"}));
}

TEST(Packages, ZipFilesDeletesTheListedFilesOnlyAfterSuccess) {
    QTemporaryDir temp;
    Plant(temp.path(), SampleTree());
    ASSERT_TRUE(ZipFiles(temp.path(), "p.zip", kPassword, true, {"exam.hwp", "그림"}));
    // Only the listed items were deleted after zipping: exam.hwp and the whole 그림 folder.
    EXPECT_EQ(Snapshot(temp.path()).keys(), (QStringList{".hidden", "empty.dat", "p.zip"}));
    // Folders are stored as entries of their own: 그림/ and 그림/해설/, plus three files.
    EXPECT_EQ(EntryNames(temp.path() + "/p.zip")->size(), 5); // two folders, three files

    // A failure leaves neither the listed files' loss nor an archive, even
    // where an archive of that name existed before.
    struct Case {
        const char* name;
        QStringList files;
    } failures[] = {
        {"missing file", {"empty.dat", "missing.txt"}},
        {"path leading out", {"empty.dat", "../x"}},
        {"nothing listed", {}},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(ZipFiles(temp.path(), "p.zip", kPassword, true, c.files, &error));
        EXPECT_FALSE(error.isEmpty());
        // empty.dat, though listed, is still present, and no p.zip remains: the archive from
        // before, and in later cases the one written below, is removed on failure.
        EXPECT_EQ(Snapshot(temp.path()).keys(), (QStringList{".hidden", "empty.dat"}));
        // A pre-existing archive for the next case, to show that a failed call does not leave it
        // in place.
        WriteFile(temp.path() + "/p.zip", "an earlier archive");
    }
}

TEST(Packages, InfoZipOpensOurPackages) {
    if (!QFileInfo::exists("/usr/bin/unzip")) {
        GTEST_SKIP() << "Info-ZIP unzip is not installed";
    }
    QTemporaryDir temp;
    const QString source = temp.path() + "/source";
    Plant(source, SampleTree());
    ASSERT_TRUE(ZipFiles(source, "p.zip", kPassword, false, {"exam.hwp", "그림", "empty.dat", ".hidden"}));

    const QString wrong = temp.path() + "/wrong";
    ASSERT_TRUE(QDir().mkpath(wrong));
    // Info-ZIP returns nonzero with the wrong password, so the entries really are encrypted.
    EXPECT_NE(RunTool("/usr/bin/unzip", {"-P", "wrong", "-q", source + "/p.zip", "-d", wrong}, wrong), 0);

    const QString target = temp.path() + "/target";
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(RunTool("/usr/bin/unzip", {"-P", kPassword, "-q", source + "/p.zip", "-d", target}, target), 0);
    // Info-ZIP recreates the same files with the same contents.
    EXPECT_EQ(FilesOnly(Snapshot(target)), SampleTree());
}

TEST(Packages, InfoZipPackagesOpenHere) {
    if (!QFileInfo::exists("/usr/bin/zip")) {
        GTEST_SKIP() << "Info-ZIP zip is not installed";
    }
    QTemporaryDir temp;
    const QString source = temp.path() + "/source";
    Plant(source, SampleTree());
    // Runs inside source and writes ../p.zip, so the archive sits outside the tree being zipped;
    // -P gives Info-ZIP's traditional password encryption.
    ASSERT_EQ(RunTool("/usr/bin/zip", {"-q", "-r", "-P", kPassword, "../p.zip", "."}, source), 0);

    const QString target = temp.path() + "/target";
    ASSERT_TRUE(QDir().mkpath(target));
    // The archive is moved into an empty target so the unpacked tree can be compared alone.
    ASSERT_TRUE(QFile::rename(temp.path() + "/p.zip", target + "/p.zip"));
    EXPECT_FALSE(UnzipPackage(target + "/p.zip", "wrong", false));
    QString error;
    ASSERT_TRUE(UnzipPackage(target + "/p.zip", kPassword, true, &error)) << error.toStdString();
    // The delete flag removed the archive, and FilesOnly drops the folder entries that zip -r
    // stores, so the files must equal the sample tree.
    EXPECT_EQ(FilesOnly(Snapshot(target)), SampleTree());
}
