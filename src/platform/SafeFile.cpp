#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error) {
            *error = QStringLiteral("폴더를 만들 수 없습니다: %1").arg(info.absolutePath());
        }
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    if (file.write(data) != data.size()) {
        if (error) {
            *error = file.errorString();
        }
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

TReplacingFile::TReplacingFile(QString target) : m_target(std::move(target)) {}

TReplacingFile::~TReplacingFile() { cancel(); }

bool TReplacingFile::open() {
    QByteArray pattern = QFile::encodeName(m_target + QStringLiteral(".part-XXXXXX"));
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0) {
        return false;
    }
    ::fchmod(m_fd, 0644);
    m_partial = QFile::decodeName(pattern);
    m_written = 0;
    return true;
}

bool TReplacingFile::write(const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= n;
        m_written += n;
    }
    return true;
}

bool TReplacingFile::commit() {
    if (m_fd < 0) {
        return false;
    }
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!closed || ::rename(QFile::encodeName(m_partial).constData(), QFile::encodeName(m_target).constData()) != 0) {
        cancel();
        return false;
    }
    m_partial.clear();
    return true;
}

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
