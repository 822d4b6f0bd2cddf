#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

// Replaces the file's content in one step: the data goes to a temporary file
// in the same folder and is forced to disk, the file is renamed over the
// target, and the folder is flushed so that the new name survives a power
// cut. A crash never leaves a half-written file. Creates missing parent
// folders. On failure error says why in words the user understands (a full
// disk, a folder that may not be written).
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Gives a file that was written whole under a temporary name (by code that
// writes its own files, a library) its target's name, durably: its data is
// forced to disk, it is renamed over the target and the folder is flushed.
// On failure the written file is removed and error says why.
bool CommitWrittenFile(const QString& written, const QString& target, QString* error = nullptr);

// A file written under a temporary name beside its target and renamed over
// the target only by commit(), so a program that stops midway never leaves a
// partial file under the target's name. commit() does not force the data to
// disk: for files that can be fetched again (a download on its way to being
// unpacked) the flush costs more than it saves. commitDurably() does.
class TReplacingFile {
public:
    explicit TReplacingFile(QString target);
    ~TReplacingFile(); // an uncommitted file is removed
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    bool open();
    bool write(const char* data, qint64 size);
    qint64 size() const { return m_written; }
    bool commit();
    // Forces the data to disk, renames, then flushes the target's folder.
    bool commitDurably();
    void cancel();
    // Why the last step failed (see SaveFailureText), or empty text.
    QString errorText() const { return m_errorText; }

private:
    bool finish(bool durable);
    bool fail(int errorNumber);

    QString m_target;
    QString m_partial;
    QString m_errorText;
    int m_fd = -1;
    qint64 m_written = 0;
};

// The user's words for a failure to save `path` with the given errno: a full
// disk, a folder that may not be written, or the system's own description.
QString SaveFailureText(int errorNumber, const QString& path);

// Writes everything, retrying after interruptions; false with errno set.
bool WriteFully(int fd, const char* data, qint64 size);
// Forces the file's data to disk; a file system that cannot do that counts as
// done. False with errno set.
bool SyncFile(int fd);
// Starts writing the file's data to disk without waiting for it, so that a
// later SyncFile finds little left to do.
void StartWriteBack(int fd);
// Flushes the folder's names (files created, renamed or removed in it) to
// disk. Best effort: false when the folder cannot be opened or flushed.
bool SyncFolder(const QString& folder);
// rename(2): replaces an existing file in one step. False with errno set.
bool RenameFile(const QString& from, const QString& to);

// The system calls through which finished files reach the disk. A test
// installs replacements for its duration to reproduce a full disk, a folder
// that refuses a rename or a move that fails half-way, or to watch the
// flushes. Each behaves like its POSIX namesake and sets errno; a member left
// empty keeps the real call. Not for use while other threads write files.
struct TFileSystemCalls {
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(int fd)> sync; // of a file's data or of a folder
};

class TFileSystemCallsOverride {
public:
    explicit TFileSystemCallsOverride(TFileSystemCalls calls);
    ~TFileSystemCallsOverride();
    TFileSystemCallsOverride(const TFileSystemCallsOverride&) = delete;
    TFileSystemCallsOverride& operator=(const TFileSystemCallsOverride&) = delete;

private:
    TFileSystemCalls m_previous;
};
