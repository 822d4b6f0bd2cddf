/*
 * Brings files to disk so that a target name holds either its old or its complete new content.
 * Data is written under a temporary name beside the target, optionally forced to disk, renamed
 * over the target, and then the folder is flushed. TReplacingFile carries one such write through
 * open, write and commit, and removes its partial file on failure or when destroyed.
 * WriteFileAtomically and CommitWrittenFile use the same helpers. Writes, renames and syncs go
 * through a process-wide table of calls that a test can swap with TFileSystemCallsOverride.
 */
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A function-local static, so the table exists on first use; empty members mean the real calls are
// used.
TFileSystemCalls& InstalledCalls() {
    static TFileSystemCalls calls;
    return calls;
}

int SyncCall(int fd, bool folder) {
    const TFileSystemCalls& calls = InstalledCalls();
    if (calls.sync) {
        return calls.sync(fd);
    }
    // A file needs only its data flushed (fdatasync); a folder gets fsync so that its entries
    // reach the disk.
    return folder ? ::fsync(fd) : ::fdatasync(fd);
}

} // namespace

QString SaveFailureText(int errorNumber, const QString& path) {
    const QFileInfo info(path);
    if (errorNumber == ENOSPC || errorNumber == EDQUOT) {
        return u"디스크 공간이 부족하여 %1 파일을 저장하지 못했습니다."_s.arg(path);
    }
    if (errorNumber == EROFS || errorNumber == EACCES || errorNumber == EPERM) {
        return u"%1 폴더에 쓸 수 없어 %2 파일을 저장하지 못했습니다."_s.arg(info.absolutePath(),
                                                                            info.fileName());
    }
    return u"%1 파일을 저장하지 못했습니다: %2"_s.arg(path,
                                                      QString::fromLocal8Bit(std::strerror(errorNumber)));
}

bool WriteFully(int fd, const char* data, qint64 size) {
    const TFileSystemCalls& calls = InstalledCalls();
    while (size > 0) {
        // Each call asks for the whole remainder, and a short write advances the pointer and
        // loops. Example: 10000 bytes accepted as 6000 and then 4000 take two rounds.
        const auto piece = static_cast<size_t>(size);
        const ssize_t n = calls.write ? calls.write(fd, data, piece) : ::write(fd, data, piece);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool SyncFile(int fd) {
    // EINVAL: the file lives where data cannot be forced (a pipe, some
    // special file systems); there is nothing more to do.
    return SyncCall(fd, false) == 0 || errno == EINVAL;
}

void StartWriteBack(int fd) {
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool SyncFolder(const QString& folder) {
    // O_DIRECTORY refuses a path that is not a folder; the descriptor is needed only to flush it.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = SyncCall(fd, true) == 0;
    ::close(fd);
    return synced;
}

bool RenameFile(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const TFileSystemCalls& calls = InstalledCalls();
    return (calls.rename ? calls.rename(source.constData(), target.constData())
                         : ::rename(source.constData(), target.constData())) == 0;
}

// The current table is moved aside and restored by the destructor, so overrides nest as long as
// they end in reverse order of creation.
TFileSystemCallsOverride::TFileSystemCallsOverride(TFileSystemCalls calls)
    : m_previous(std::move(InstalledCalls())) {
    InstalledCalls() = std::move(calls);
}

TFileSystemCallsOverride::~TFileSystemCallsOverride() {
    InstalledCalls() = std::move(m_previous);
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    // A link is written through: the file it names gets the new content.
    QFileInfo info(path);
    // Follows at most 40 links, so a loop of links ends. The temporary file then lands beside the
    // final file rather than beside the link.
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth) {
        info.setFile(info.symLinkTarget());
    }
    if (!QDir().mkpath(info.absolutePath())) {
        if (error) {
            *error = QStringLiteral("폴더를 만들 수 없습니다: %1").arg(info.absolutePath());
        }
        return false;
    }
    TReplacingFile file(info.filePath());
    // Short-circuit order matters: a failed step has already removed the partial file through
    // fail, and errorText says why.
    if (file.open() && file.write(data.constData(), data.size()) && file.commitDurably()) {
        return true;
    }
    if (error) {
        *error = file.errorText();
    }
    return false;
}

bool CommitWrittenFile(const QString& written, const QString& target, QString* error) {
    const auto fail = [&](int errorNumber) {
        if (error) {
            *error = SaveFailureText(errorNumber, target);
        }
        ::unlink(QFile::encodeName(written).constData());
        return false;
    };
    // The written file is reopened only to flush it, and read access is enough for that.
    const int fd = ::open(QFile::encodeName(written).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail(errno);
    }
    const bool synced = SyncFile(fd);
    // errno is saved before close, which may change it.
    const int syncError = errno;
    ::close(fd);
    if (!synced) {
        return fail(syncError);
    }
    if (!RenameFile(written, target)) {
        return fail(errno);
    }
    // The rename has already happened, so a failed folder flush is ignored and the call still
    // succeeds.
    SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

TReplacingFile::TReplacingFile(QString target) : m_target(std::move(target)) {}

TReplacingFile::~TReplacingFile() {
    cancel();
}

bool TReplacingFile::open() {
    m_errorText.clear();
    // mkostemp replaces the six X characters with a unique suffix and creates the file
    // exclusively. The file sits in the target's folder, so the later rename stays within one file
    // system.
    QByteArray pattern = QFile::encodeName(m_target + u".part-XXXXXX"_s);
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) {
        return fail(errno);
    }
    // A replaced file keeps its permissions.
    struct stat existing {};
    // An existing target's permission bits are copied; a new file gets 0644 instead of mkostemp's
    // 0600.
    const bool replaces = ::stat(QFile::encodeName(m_target).constData(), &existing) == 0;
    ::fchmod(m_fd, replaces ? existing.st_mode & 07777 : 0644);
    // Recorded only after success, so cancel never unlinks a name that this call did not create.
    m_partial = QFile::decodeName(pattern);
    m_written = 0;
    return true;
}

bool TReplacingFile::write(const char* data, qint64 size) {
    if (!WriteFully(m_fd, data, size)) {
        return fail(errno);
    }
    m_written += size;
    return true;
}

bool TReplacingFile::commit() {
    return finish(false);
}

bool TReplacingFile::commitDurably() {
    return finish(true);
}

bool TReplacingFile::finish(bool durable) {
    if (m_fd < 0) {
        return false;
    }
    // A failed flush goes through fail, which closes the descriptor and removes the partial file.
    if (durable && !SyncFile(m_fd)) {
        return fail(errno);
    }
    const int fd = m_fd;
    // Cleared before close so that the failure path through fail does not close the same
    // descriptor a second time.
    m_fd = -1;
    // Linux releases the descriptor even when close is interrupted.
    if ((::close(fd) != 0 && errno != EINTR) || !RenameFile(m_partial, m_target)) {
        return fail(errno);
    }
    // With the name cleared, cancel in the destructor removes nothing, and the target keeps the
    // data.
    m_partial.clear();
    if (durable) {
        SyncFolder(QFileInfo(m_target).absolutePath());
    }
    return true;
}

// The text is built from the errno passed in, before cancel's close and unlink can run.
bool TReplacingFile::fail(int errorNumber) {
    m_errorText = SaveFailureText(errorNumber, m_target);
    cancel();
    return false;
}

// Does nothing once both the descriptor and the partial name are cleared, so it can run again from
// the destructor.
void TReplacingFile::cancel() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_partial.isEmpty()) {
        ::unlink(QFile::encodeName(m_partial).constData());
        m_partial.clear();
    }
}
