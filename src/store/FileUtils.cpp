#include "store/FileUtils.h"

#include "platform/CodePage.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

bool ForceFolder(const QString& path) { return !path.isEmpty() && QDir().mkpath(path); }

bool CreateEmptyFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool DeleteFolderTree(const QString& folder, bool removeFolder) {
    const QFileInfo given(folder);
    if (given.isSymLink()) {
        // Only the link is ours to remove; what it leads to stays untouched.
        return removeFolder && QFile::remove(folder);
    }
    QDir dir(folder);
    if (!given.isDir()) {
        return true;
    }
    bool ok = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            ok = DeleteFolderTree(entry.absoluteFilePath(), true) && ok;
        } else {
            ok = QFile::remove(entry.absoluteFilePath()) && ok;
        }
    }
    if (removeFolder) {
        ok = QDir().rmdir(folder) && ok;
    }
    return ok;
}

bool DeleteFilesThenEmptyFolder(const QStringList& files, const QString& folder) {
    bool ok = true;
    for (const QString& file : files) {
        const QFileInfo info(file);
        // QFile::remove unlinks a link itself; a folder is not a file of ours.
        if ((info.isSymLink() || info.isFile()) && !QFile::remove(file)) {
            ok = false;
        }
    }
    const QFileInfo given(folder);
    if (given.isDir() && !given.isSymLink() &&
        QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QDir().rmdir(folder);
    }
    return ok;
}

bool ResolvesInside(const QString& path, const QString& folder) {
    const QFileInfo base(folder);
    if (folder.isEmpty() || base.isSymLink() || !base.isDir()) {
        return false;
    }
    // Both resolved: links in the folder's own parents are the system's
    // business, a link at or below the folder must stay within it.
    const QString root = base.canonicalFilePath();
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (root.isEmpty() || resolved.isEmpty()) {
        return false;
    }
    return resolved.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

bool CopyFileTo(const QString& source, const QString& destination, const QString& destinationFolder) {
    ForceFolder(destinationFolder);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    // An empty file where a copy of something belongs is what a copy cut
    // short leaves behind: it is replaced. Anything else is kept.
    const QFileInfo target(destination);
    if (target.exists() && !(target.isFile() && target.size() == 0 && in.size() > 0)) {
        return false;
    }
    // Written under a temporary name and forced to disk before it takes the
    // destination's name, so that neither a crash nor a power cut leaves a
    // partial file there.
    TReplacingFile out(destination);
    if (!out.open()) {
        return false;
    }
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        if (!out.write(buffer.constData(), n)) {
            return false;
        }
    }
    return out.commitDurably();
}

QString ReadFirstLine(const QString& path, bool* tooLong) {
    if (tooLong) {
        *tooLong = false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // One byte more than a line may hold, to tell a full line from a longer one.
    QByteArray line = file.read(kMaxFirstLineBytes + 1);
    const qsizetype end = line.indexOf('\n');
    if (end >= 0) {
        line.truncate(end);
    } else if (line.size() > kMaxFirstLineBytes) {
        if (tooLong) {
            *tooLong = true;
        }
        return {};
    }
    while (line.endsWith('\r')) {
        line.chop(1);
    }
    return FromAnsi(line);
}

QString FileTooLargeText(const QString& path) {
    return QStringLiteral("파일이 너무 커서 읽지 않았습니다 (%1 KB까지 읽습니다):\n%2").arg(kMaxFirstLineBytes / 1024).arg(path);
}

bool WriteTextFile(const QString& path, const QString& text, QString* error) {
    return WriteFileAtomically(path, ToAnsi(text) + kAnsiLineBreak, error);
}

QString StripExtension(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash) {
        return fileName;
    }
    return fileName.left(dot);
}

QStringList FindFilesNatural(const QString& folder, const QString& pattern) {
    QStringList paths;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths << it.next();
    }
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) { return CompareNatural(a, b) < 0; });
    return paths;
}

int CompareNatural(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QChar ca = a.at(i);
        const QChar cb = b.at(j);
        if (ca.isDigit() && cb.isDigit()) {
            // Compare the runs of digits by value: skip leading zeros, then
            // the longer run is larger, then the first differing digit.
            qsizetype ia = i;
            qsizetype jb = j;
            while (ia < a.size() && a.at(ia) == QLatin1Char('0')) {
                ++ia;
            }
            while (jb < b.size() && b.at(jb) == QLatin1Char('0')) {
                ++jb;
            }
            qsizetype ea = ia;
            qsizetype eb = jb;
            while (ea < a.size() && a.at(ea).isDigit()) {
                ++ea;
            }
            while (eb < b.size() && b.at(eb).isDigit()) {
                ++eb;
            }
            if (ea - ia != eb - jb) {
                return ea - ia < eb - jb ? -1 : 1;
            }
            for (qsizetype k = 0; k < ea - ia; ++k) {
                if (a.at(ia + k) != b.at(jb + k)) {
                    return a.at(ia + k) < b.at(jb + k) ? -1 : 1;
                }
            }
            i = ea;
            j = eb;
            continue;
        }
        const QChar fa = ca.toCaseFolded();
        const QChar fb = cb.toCaseFolded();
        if (fa != fb) {
            return fa < fb ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < a.size()) {
        return 1;
    }
    if (j < b.size()) {
        return -1;
    }
    return 0;
}
