#include "FileFaults.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList Names(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// What the user reads when the disk is full or the folder refuses the file;
// the old content stays and no temporary file is left behind. The failures
// are injected where the system would report them.
TEST(SafeFile, FullDiskOrUnwritableFolderIsSaidInKorean) {
    const char* const fullDisk = "디스크 공간이 부족하여 %1/%2 파일을 저장하지 못했습니다.";
    const char* const unwritable = "%1 폴더에 쓸 수 없어 %2 파일을 저장하지 못했습니다.";
    struct Case {
        const char* name;
        bool atRename; // else while writing
        int error;
        const char* text; // %1: folder, %2: file name
    } cases[] = {
        {"full disk", false, ENOSPC, fullDisk},
        {"quota used up", false, EDQUOT, fullDisk},
        {"read-only file system", true, EROFS, unwritable},
        {"permission denied", true, EACCES, unwritable},
        {"operation not permitted", true, EPERM, unwritable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const QString folder = temp.path() + "/문항";
        const QString path = folder + "/목록.txt";
        ASSERT_TRUE(WriteFileAtomically(path, "old"));

        const TFileSystemCallsOverride injected(FailingCalls(c.error, c.atRename));
        QString text;
        EXPECT_FALSE(WriteFileAtomically(path, "new", &text));
        EXPECT_EQ(text, QString::fromUtf8(c.text).arg(folder, "목록.txt"));
        EXPECT_EQ(ReadAll(path), "old");
        EXPECT_EQ(Names(folder), QStringList{"목록.txt"});
    }
}

TEST(SafeFile, ReadOnlyFolderIsSaidInKorean) {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/locked";
    ASSERT_TRUE(WriteFileAtomically(folder + "/a.txt", "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    struct Unlock {
        QString folder;
        ~Unlock() { ::chmod(QFile::encodeName(folder).constData(), 0755); }
    } unlock{folder};
    // A user who may write anywhere (root) makes the mode meaningless.
    if (QFile probe(folder + "/probe"); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    QString text;
    EXPECT_FALSE(WriteFileAtomically(folder + "/a.txt", "new", &text));
    EXPECT_EQ(text, folder + " 폴더에 쓸 수 없어 a.txt 파일을 저장하지 못했습니다.");
    EXPECT_EQ(ReadAll(folder + "/a.txt"), "old");
}

// The data reaches the disk before the new name does, and the folder holding
// the new name is flushed after the rename, so a power cut leaves either the
// old file or the new one.
TEST(SafeFile, DataThenRenameThenFolderFlush) {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/sub";
    const QString path = folder + "/file.dat";
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    const TDiskEvents disk(folder);
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(disk.events(), (std::vector<std::string>{"flush data", "rename to file.dat", "flush the folder"}));
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_EQ(Names(folder), QStringList{"file.dat"});
}
