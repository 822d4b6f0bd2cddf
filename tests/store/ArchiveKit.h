#pragma once

// Small helpers for the tests of the store's archives: look into an archive
// with libzip independently of the code under test, build crafted archives,
// and snapshot folder trees.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>
#include <zip.h>

namespace archive_kit {

inline void WriteFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(data);
    }
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below the folder (hidden ones too) by relative path, with its
// content; folders as "name/" with empty content.
inline QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = root.relativeFilePath(info.filePath());
        if (info.isDir() && !info.isSymLink()) {
            tree.insert(relative + "/", QByteArray());
        } else {
            tree.insert(relative, ReadFile(info.filePath()));
        }
    }
    return tree;
}

// The stored names in directory order, or nullopt when libzip cannot open it.
inline std::optional<QStringList> EntryNames(const QString& archivePath) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        return std::nullopt;
    }
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        names << QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS));
    }
    zip_discard(archive);
    return names;
}

// The content of one entry, or nullopt when it cannot be read with the
// password (empty: none).
inline std::optional<QByteArray> ReadEntry(const QString& archivePath, const QString& name,
                                           const QByteArray& password = {}) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        return std::nullopt;
    }
    std::optional<QByteArray> result;
    zip_file_t* file = zip_fopen_encrypted(archive, name.toUtf8().constData(), 0,
                                           password.isEmpty() ? nullptr : password.constData());
    if (file) {
        QByteArray data;
        char buffer[4096];
        zip_int64_t got = 0;
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
            data.append(buffer, static_cast<qsizetype>(got));
        }
        if (got == 0) {
            result = data;
        }
        zip_fclose(file);
    }
    zip_discard(archive);
    return result;
}

enum class TEntryKind { File, SymbolicLink };

struct TCraftedEntry {
    QByteArray name;
    QByteArray data;
    TEntryKind kind = TEntryKind::File;
};

// Writes an archive with exactly the given names, whatever they are.
inline bool WriteCrafted(const QString& archivePath, const QList<TCraftedEntry>& entries) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        return false;
    }
    for (const TCraftedEntry& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.data.constData(),
                                                 static_cast<zip_uint64_t>(entry.data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_RAW);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (entry.kind == TEntryKind::SymbolicLink) {
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(0120777) << 16);
        }
    }
    return zip_close(archive) == 0;
}

// Replaces every occurrence of a byte string by another of the same length:
// gives two entries one stored name, which libzip refuses to write.
inline bool PatchBytes(const QString& path, const QByteArray& from, const QByteArray& to) {
    QByteArray data = ReadFile(path);
    if (from.size() != to.size() || !data.contains(from)) {
        return false;
    }
    data.replace(from, to);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Rewrites the unpacked size an entry declares, in the central directory and
// in its local header, leaving its data as it is.
inline bool SetDeclaredSize(const QString& path, const QByteArray& name, quint32 size) {
    QByteArray data = ReadFile(path);
    const auto number = [&data](qsizetype at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i) {
            value = (value << 8) | static_cast<uchar>(data.at(at + i));
        }
        return value;
    };
    const auto put = [&data](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i) {
            data[at + i] = static_cast<char>(value >> (8 * i));
        }
    };
    const QByteArray central("PK\x01\x02", 4);
    bool found = false;
    for (qsizetype at = data.indexOf(central); at >= 0; at = data.indexOf(central, at + 4)) {
        if (data.mid(at + 46, number(at + 28, 2)) == name) {
            put(at + 24, size);
            put(number(at + 42, 4) + 22, size);
            found = true;
        }
    }
    QFile file(path);
    return found && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Runs an Info-ZIP tool; its exit code, or -1 when it could not run.
inline int RunTool(const QString& program, const QStringList& arguments, const QString& workingFolder) {
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    return process.exitCode();
}

} // namespace archive_kit
