/*
 * Gives a process a named block of POSIX shared memory that another process can open by the same
 * name. Both Create and Open turn the name into a POSIX object name with PosixObjectName, open the
 * object, map all of it read-write and shared, and then close the descriptor, because the mapping
 * stays valid without it. Create clears any block left under the name, creates a new one that only
 * this user can read and write, and sizes it. Open takes the size the creator gave. On failure
 * each returns null, with the step, the POSIX name and the system's text in error.
 */
#include "platform/SharedMemory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Nothing is written when the caller passed no error string. The code comes in as a parameter so
// that callers can save errno before a close or unlink overwrites it.
void SetError(QString* error, const QString& what, const QByteArray& name, int code) {
    if (error) {
        *error = QStringLiteral("%1 (%2): %3")
                     .arg(what, QString::fromUtf8(name), QString::fromLocal8Bit(std::strerror(code)));
    }
}

bool CheckName(const QString& name, const QByteArray& posixName, QString* error) {
    // An empty result from PosixObjectName is the only name refused here. Any other result is
    // handed to shm_open as it is.
    if (!posixName.isEmpty()) {
        return true;
    }
    if (error) {
        *error = QStringLiteral("공유 메모리 이름을 쓸 수 없습니다: %1").arg(name);
    }
    return false;
}

} // namespace

std::unique_ptr<TSharedMemory> TSharedMemory::Create(const QString& name, qsizetype size, QString* error) {
    const QByteArray posixName = PosixObjectName(name);
    if (!CheckName(name, posixName, error)) {
        return nullptr;
    }
    // A size of zero or below is refused before any system call, so ftruncate and mmap never get a
    // zero length.
    if (size <= 0) {
        if (error) {
            *error = QStringLiteral("공유 메모리 크기가 잘못되었습니다: %1").arg(size);
        }
        return nullptr;
    }
    // A block left behind by a run that ended abnormally would carry its old
    // bytes; start from a new one.
    shm_unlink(posixName.constData());
    // With O_EXCL, a name that another process created between the unlink and this call makes the
    // open fail, so this run does not share that process's bytes.
    const int fd = shm_open(posixName.constData(), O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        SetError(error, QStringLiteral("공유 메모리를 만들 수 없습니다"), posixName, errno);
        return nullptr;
    }
    // If sizing fails, the name just created is removed, so no block of size zero stays behind
    // under it.
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        const int code = errno;
        close(fd);
        shm_unlink(posixName.constData());
        SetError(error, QStringLiteral("공유 메모리 크기를 정할 수 없습니다"), posixName, code);
        return nullptr;
    }
    void* data = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // errno is read before close, which may change it.
    const int code = errno;
    close(fd);
    if (data == MAP_FAILED) {
        shm_unlink(posixName.constData());
        SetError(error, QStringLiteral("공유 메모리를 연결할 수 없습니다"), posixName, code);
        return nullptr;
    }
    return std::unique_ptr<TSharedMemory>(new TSharedMemory(posixName, static_cast<char*>(data), size, true));
}

std::unique_ptr<TSharedMemory> TSharedMemory::Open(const QString& name, QString* error) {
    const QByteArray posixName = PosixObjectName(name);
    if (!CheckName(name, posixName, error)) {
        return nullptr;
    }
    const int fd = shm_open(posixName.constData(), O_RDWR, 0);
    if (fd < 0) {
        SetError(error, QStringLiteral("공유 메모리를 열 수 없습니다"), posixName, errno);
        return nullptr;
    }
    struct stat info {};
    // A block of size zero, for example one seen between the creator's shm_open and its ftruncate,
    // is reported as EINVAL, since errno says nothing about it.
    if (fstat(fd, &info) != 0 || info.st_size <= 0) {
        const int code = info.st_size <= 0 ? EINVAL : errno;
        close(fd);
        SetError(error, QStringLiteral("공유 메모리 크기를 알 수 없습니다"), posixName, code);
        return nullptr;
    }
    const auto size = static_cast<qsizetype>(info.st_size);
    void* data = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    const int code = errno;
    close(fd);
    // Open never unlinks the name, even on failure, because the name belongs to the creator.
    if (data == MAP_FAILED) {
        SetError(error, QStringLiteral("공유 메모리를 연결할 수 없습니다"), posixName, code);
        return nullptr;
    }
    return std::unique_ptr<TSharedMemory>(
        new TSharedMemory(posixName, static_cast<char*>(data), size, false));
}

// Every object unmaps its view. Only the creator's object also removes the name, so a block that
// another process still has open stays mapped there until that process unmaps it.
TSharedMemory::~TSharedMemory() {
    munmap(m_data, static_cast<size_t>(m_size));
    if (m_owner) {
        shm_unlink(m_name.constData());
    }
}
