/*
 * Helpers shared by the fuzz targets: a failed check that aborts the process, a scratch folder
 * made once per process, whole-file reads and writes, and a sorted listing of a folder tree.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

// Aborting instead of returning makes libFuzzer treat the broken property as a crash and keep the
// input.
void FuzzFailure(const char* file, int line, const char* condition, const QString& detail) {
    std::fprintf(stderr, "\n%s:%d: property does not hold: %s\n  %s\n", file, line, condition,
                 detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

// Both statics are built once, on the first call. The folder is removed when its static is
// destroyed at normal exit, which an abort skips.
const QString& FuzzScratchFolder() {
    static QTemporaryDir folder([] {
        // scripts/fuzz.sh names a folder of its own, which it removes even
        // after a crash.
        QString base = qEnvironmentVariable("NUMIRA_FUZZ_SCRATCH");
        if (base.isEmpty()) {
            const QFileInfo shm(QStringLiteral("/dev/shm"));
            base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
        }
        // QTemporaryDir replaces the XXXXXX with a unique part.
        return base + QStringLiteral("/numira-fuzz-XXXXXX");
    }());
    static const QString path = [] {
        // A folder that could not be made stops the run at once.
        if (!folder.isValid()) {
            std::fprintf(stderr, "fuzz: cannot create a scratch folder: %s\n",
                         folder.errorString().toLocal8Bit().constData());
            std::abort();
        }
        // The canonical form resolves symbolic links in the base path.
        return QDir(folder.path()).canonicalPath();
    }();
    return path;
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only when the file opened, every byte was written and the flush succeeded.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.flush();
}

QByteArray ReadWholeFile(const QString& path, bool* ok) {
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    // ok separates a file that could not be opened from an empty one, since both give empty bytes.
    if (ok) {
        *ok = opened;
    }
    return opened ? file.readAll() : QByteArray();
}

QStringList ListTree(const QString& folder) {
    QStringList entries;
    const QDir root(folder);
    // Walks into subfolders, includes hidden and system entries, and leaves out . and ...
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        entries << root.relativeFilePath(it.next());
    }
    // Sorted, so two listings of the same tree compare equal whatever order the iterator used.
    entries.sort();
    return entries;
}
