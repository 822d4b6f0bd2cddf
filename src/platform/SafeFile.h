#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file's content in one step: the data goes to a temporary file
// in the same folder, which is renamed over the target once it is complete, so
// a crash never leaves a half-written file. Creates missing parent folders.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// A file written under a temporary name beside its target and renamed over
// the target only by commit(), so a program that stops midway never leaves a
// partial file under the target's name. Unlike WriteFileAtomically it does not
// force the data to disk first: for files that can be fetched again (a
// download on its way to being unpacked) the flush costs more than it saves.
class TReplacingFile {
public:
    explicit TReplacingFile(QString target);
    ~TReplacingFile();  // an uncommitted file is removed
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    bool open();
    bool write(const char* data, qint64 size);
    qint64 size() const { return m_written; }
    bool commit();
    void cancel();

private:
    QString m_target;
    QString m_partial;
    int m_fd = -1;
    qint64 m_written = 0;
};
