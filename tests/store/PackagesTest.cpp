#include "ArchiveKit.h"
#include "platform/Settings.h"
#include "store/Packages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace archive_kit;

namespace {

const QString kPassword = QStringLiteral("gorvint_##49");

// A package source with subfolders, Korean names, an empty file, a hidden
// file and enough repetitive text to be deflated.
QMap<QString, QByteArray> SampleTree() {
    QByteArray text;
    for (int i = 0; i < 2000; ++i) {
        text += "문항 본문 " + QByteArray::number(i) + "\n";
    }
    QByteArray binary;
    for (int i = 0; i < 70000; ++i) {
        binary += static_cast<char>((i * 7919) % 251);
    }
    return {
        {"exam.hwp", text}, {"그림/문제 1.png", binary}, {"그림/해설/풀이.txt", "풀이"}, {"empty.dat", ""},
        {".hidden", "h"},
    };
}

void Plant(const QString& folder, const QMap<QString, QByteArray>& tree) {
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        WriteFile(folder + "/" + it.key(), it.value());
    }
}

QMap<QString, QByteArray> FilesOnly(const QMap<QString, QByteArray>& tree) {
    QMap<QString, QByteArray> files;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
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
        ASSERT_TRUE(ZipFiles(source, "again.zip", c.password, false, {"그림\\해설\\풀이.txt"}));
        EXPECT_EQ(*EntryNames(source + "/again.zip"), QStringList{"그림/해설/풀이.txt"});

        const QString target = temp.path() + "/target";
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_TRUE(QFile::copy(source + "/1234-exam.zip", target + "/1234-exam.zip"));
        WriteFile(target + "/exam.hwp", "old content");
        WriteFile(target + "/unrelated.txt", "stays");

        QString error;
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
        EXPECT_FALSE(error.isEmpty());
        const QMap<QString, QByteArray> left = Snapshot(target);
        if (c.deleteArchive) {
            EXPECT_TRUE(left.isEmpty()) << left.keys().join(", ").toStdString();
        } else {
            EXPECT_EQ(left.keys(), QStringList{"p.zip"});
        }
    }
}

TEST(Packages, MissingOrBrokenArchiveFails) {
    QTemporaryDir temp;
    QString error;
    EXPECT_FALSE(UnzipPackage(temp.path() + "/none.zip", {}, true, &error));
    EXPECT_FALSE(error.isEmpty());

    WriteFile(temp.path() + "/broken.zip", "PK\x03\x04 not really");
    EXPECT_FALSE(UnzipPackage(temp.path() + "/broken.zip", {}, true));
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
            ASSERT_TRUE(QFile::link(outside, package + "/linked"));
        }
        QList<TCraftedEntry> entries = c.entries;
        for (TCraftedEntry& entry : entries) {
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
        EXPECT_EQ(Snapshot(package).keys(), before.keys());
    }
}

TEST(Packages, ZipFilesDeletesTheListedFilesOnlyAfterSuccess) {
    QTemporaryDir temp;
    Plant(temp.path(), SampleTree());
    ASSERT_TRUE(ZipFiles(temp.path(), "p.zip", kPassword, true, {"exam.hwp", "그림"}));
    EXPECT_EQ(Snapshot(temp.path()).keys(), (QStringList{".hidden", "empty.dat", "p.zip"}));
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
        EXPECT_EQ(Snapshot(temp.path()).keys(), (QStringList{".hidden", "empty.dat"}));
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
    EXPECT_NE(RunTool("/usr/bin/unzip", {"-P", "wrong", "-q", source + "/p.zip", "-d", wrong}, wrong), 0);

    const QString target = temp.path() + "/target";
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(RunTool("/usr/bin/unzip", {"-P", kPassword, "-q", source + "/p.zip", "-d", target}, target), 0);
    EXPECT_EQ(FilesOnly(Snapshot(target)), SampleTree());
}

TEST(Packages, InfoZipPackagesOpenHere) {
    if (!QFileInfo::exists("/usr/bin/zip")) {
        GTEST_SKIP() << "Info-ZIP zip is not installed";
    }
    QTemporaryDir temp;
    const QString source = temp.path() + "/source";
    Plant(source, SampleTree());
    ASSERT_EQ(RunTool("/usr/bin/zip", {"-q", "-r", "-P", kPassword, "../p.zip", "."}, source), 0);

    const QString target = temp.path() + "/target";
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QFile::rename(temp.path() + "/p.zip", target + "/p.zip"));
    EXPECT_FALSE(UnzipPackage(target + "/p.zip", "wrong", false));
    QString error;
    ASSERT_TRUE(UnzipPackage(target + "/p.zip", kPassword, true, &error)) << error.toStdString();
    EXPECT_EQ(FilesOnly(Snapshot(target)), SampleTree());
}
