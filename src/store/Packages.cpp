#include "store/Packages.h"

#include "platform/CodePage.h"
#include "platform/SafeFile.h"
#include "store/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Deflate at the level Info-ZIP uses by default; libzip alone would take the
// slowest level, which costs far more time than it saves space.
constexpr zip_uint32_t kDeflateLevel = 6;
constexpr qsizetype kCopyBufferSize = 256 * 1024;
// An archive may unpack to at most this many times its own size: real
// packages (documents, pictures) stay far below it, a crafted one that fills
// the disk from a few kilobytes does not.
constexpr qint64 kMaxUnpackRatio = 100;

struct TZipDiscard {
    void operator()(zip_t* archive) const {
        if (archive) {
            zip_discard(archive);
        }
    }
};
using TZipHandle = std::unique_ptr<zip_t, TZipDiscard>;

struct TZipFileClose {
    void operator()(zip_file_t* file) const {
        if (file) {
            zip_fclose(file);
        }
    }
};

void SetError(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
}

QString LibzipText(zip_error_t* error) {
    return QString::fromUtf8(zip_error_strerror(error));
}

QString ArchiveErrorText(zip_t* archive) {
    return QString::fromUtf8(zip_strerror(archive));
}

QByteArray NativePath(const QString& path) {
    return QFile::encodeName(path);
}

// Stored names are bytes: UTF-8 when the archive says so or when they decode
// cleanly, otherwise the Korean Windows code page that older tools used.
QString EntryNameText(zip_t* archive, zip_uint64_t index) {
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw) {
        return {};
    }
    const QByteArray bytes(raw);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    return FromCodePage949(bytes);
}

// The stored name as a relative path with "/" separators and without "."
// components, or empty text when the entry would land outside the folder it
// is extracted into (absolute paths, drive letters, "..").
QString SafeRelativePath(QString name, bool* isFolder) {
    name.replace(u'\\', u'/');
    *isFolder = name.endsWith(u'/');
    if (name.startsWith(u'/') || (name.size() >= 2 && name.at(1) == u':')) {
        return {};
    }
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == ".."_L1) {
            return {};
        }
        if (part != "."_L1) {
            parts << part;
        }
    }
    return parts.join(u'/');
}

bool IsSymbolicLinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    constexpr zip_uint32_t kTypeMask = 0170000;
    constexpr zip_uint32_t kSymbolicLink = 0120000;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kTypeMask) == kSymbolicLink;
}

struct TEntry {
    zip_uint64_t index = 0;
    QString path; // relative, "/" separated
    bool folder = false;
};

// Every existing folder between root and the entry must be a real folder
// (not a link that leads elsewhere, not a file), and a file must not replace
// a folder.
bool TargetIsUsable(const QString& root, const TEntry& entry, QSet<QString>& checkedFolders) {
    const QStringList parts = entry.path.split(u'/');
    QString prefix = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        prefix += u'/' + parts.at(i);
        if (checkedFolders.contains(prefix)) {
            continue;
        }
        const QFileInfo info(prefix);
        if (info.isSymLink() || (info.exists() && !info.isDir())) {
            return false;
        }
        checkedFolders.insert(prefix);
    }
    const QFileInfo target(root + u'/' + entry.path);
    if (entry.folder) {
        return !target.isSymLink() && (!target.exists() || target.isDir());
    }
    return target.isSymLink() || !target.isDir();
}

// The unpacked size an archive may still take; every byte that comes out
// counts, whatever the archive's directory declares.
struct TUnpackBudget {
    qint64 limit = 0;
    qint64 left = 0;
};

QString SizeText(qint64 bytes) {
    constexpr qint64 kMegabyte = 1 << 20;
    return bytes < kMegabyte ? u"%1 KB"_s.arg(bytes / 1024) : u"%1 MB"_s.arg(bytes / kMegabyte);
}

QString TooLargeText(const TUnpackBudget& budget, const QString& zipPath) {
    return u"압축을 푼 크기가 허용된 크기(%1)를 넘어 풀지 않았습니다: %2"_s.arg(SizeText(budget.limit),
                                                                                zipPath);
}

struct TDescriptorClose {
    int fd = -1;
    ~TDescriptorClose() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Writes the entry to `staged`; errors name the final place (`target`),
// which is what the user knows.
bool ExtractEntry(zip_t* archive, const TEntry& entry, const QString& staged, const QString& target,
                  QByteArray& buffer, TUnpackBudget& budget, const QString& zipPath, QString* error) {
    std::unique_ptr<zip_file_t, TZipFileClose> source(zip_fopen_index(archive, entry.index, 0));
    if (!source) {
        SetError(error, u"압축을 풀 수 없습니다: %1 (%2)"_s.arg(entry.path, ArchiveErrorText(archive)));
        return false;
    }
    TDescriptorClose out{
        ::open(NativePath(staged).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (out.fd < 0) {
        SetError(error, SaveFailureText(errno, target));
        return false;
    }
    for (;;) {
        const zip_int64_t got =
            zip_fread(source.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (got < 0) {
            zip_error_t* cause = zip_file_get_error(source.get());
            SetError(error, u"압축을 풀 수 없습니다: %1 (%2)"_s.arg(entry.path, LibzipText(cause)));
            return false;
        }
        if (got == 0) {
            break;
        }
        if (got > budget.left) {
            SetError(error, TooLargeText(budget, zipPath));
            return false;
        }
        budget.left -= got;
        if (!WriteFully(out.fd, buffer.constData(), got)) {
            SetError(error, SaveFailureText(errno, target));
            return false;
        }
    }
    // The disk gets the data while the next entries come out; SyncStaged
    // waits for it.
    StartWriteBack(out.fd);
    if (::close(std::exchange(out.fd, -1)) != 0) {
        SetError(error, SaveFailureText(errno, target));
        return false;
    }
    return true;
}

// Waits until the extracted file is on disk. A full disk may only show here,
// when the file system allocates delayed blocks.
bool SyncStaged(const QString& staged, const QString& target, QString* error) {
    TDescriptorClose file{::open(NativePath(staged).constData(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0 || !SyncFile(file.fd)) {
        SetError(error, SaveFailureText(errno, target));
        return false;
    }
    return true;
}

// Moves extracted files into their places under root. Each file that is
// replaced keeps a second name in the aside folder until every file is in
// place; when a move fails, undo() takes back the moves made, puts the
// replaced files back and removes the folders made on the way.
class TPlacement {
public:
    TPlacement(QString root, QString aside) : m_root(std::move(root)), m_aside(std::move(aside)) {}

    bool makeFolders(const QString& relative, QString* error) {
        QString path = m_root;
        for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
            const QString parent = path;
            path += u'/' + part;
            if (QFileInfo(path).isDir()) {
                continue;
            }
            if (::mkdir(NativePath(path).constData(), 0777) != 0) {
                SetError(error, u"폴더를 만들 수 없습니다: %1 (%2)"_s.arg(
                                    path, QString::fromLocal8Bit(std::strerror(errno))));
                return false;
            }
            m_madeFolders << path;
            m_changedFolders.insert(parent);
        }
        return true;
    }

    bool place(const QString& staged, const QString& relative, QString* error) {
        const qsizetype slash = relative.lastIndexOf(u'/');
        if (slash > 0 && !makeFolders(relative.left(slash), error)) {
            return false;
        }
        const QString target = m_root + u'/' + relative;
        TMove move{target, QString()};
        bool movedAside = false;
        struct stat existing {};
        if (::lstat(NativePath(target).constData(), &existing) == 0) {
            move.aside = m_aside + u'/' + relative;
            QDir().mkpath(QFileInfo(move.aside).absolutePath());
            // A second name keeps the old file while the new one replaces it
            // in one step; where the file system has no such names, the old
            // file is moved aside first.
            if (::link(NativePath(target).constData(), NativePath(move.aside).constData()) != 0) {
                if (!RenameFile(target, move.aside)) {
                    SetError(error, SaveFailureText(errno, target));
                    return false;
                }
                movedAside = true;
            }
        }
        if (!RenameFile(staged, target)) {
            SetError(error, SaveFailureText(errno, target));
            if (movedAside && !RenameFile(move.aside, target)) {
                m_moves.push_back(move); // undo() tries again and reports it
            }
            return false;
        }
        m_moves.push_back(move);
        m_changedFolders.insert(QFileInfo(target).absolutePath());
        return true;
    }

    // False when a replaced file could not be put back (it stays in the
    // aside folder).
    bool undo() {
        bool restored = true;
        for (auto move = m_moves.rbegin(); move != m_moves.rend(); ++move) {
            if (move->aside.isEmpty()) {
                ::unlink(NativePath(move->target).constData());
            } else if (!RenameFile(move->aside, move->target)) {
                restored = false;
            }
        }
        m_moves.clear();
        for (auto folder = m_madeFolders.crbegin(); folder != m_madeFolders.crend(); ++folder) {
            ::rmdir(NativePath(*folder).constData());
        }
        return restored;
    }

    // Makes the new names (or the restored ones) survive a power cut.
    void flush() const {
        for (const QString& folder : m_changedFolders) {
            SyncFolder(folder);
        }
    }

private:
    struct TMove {
        QString target;
        QString aside; // empty when nothing was replaced
    };
    QString m_root;
    QString m_aside;
    std::vector<TMove> m_moves;
    QStringList m_madeFolders;
    QSet<QString> m_changedFolders;
};

// Records the names an entry takes in the folder: its own and those of the
// folders above it. False when a file would share its name with another
// entry or with a folder (one folder may be named more than once).
bool ClaimNames(QHash<QString, bool>& taken, const TEntry& entry) {
    qsizetype slash = entry.path.indexOf(u'/');
    for (; slash >= 0; slash = entry.path.indexOf(u'/', slash + 1)) {
        const QString folder = entry.path.left(slash);
        if (!taken.value(folder, true)) {
            return false;
        }
        taken.insert(folder, true);
    }
    const auto found = taken.constFind(entry.path);
    if (found != taken.cend() && !(entry.folder && found.value())) {
        return false;
    }
    taken.insert(entry.path, entry.folder);
    return true;
}

// Reads the archive's directory and refuses the archive as a whole when one
// entry is unsafe, when two entries would land on one name, when an entry
// would take the archive's own place, or when the sizes it declares add up to
// more than the budget.
bool ListEntries(zip_t* archive, const QString& zipPath, const TUnpackBudget& budget,
                 std::vector<TEntry>& entries, QString* error) {
    const QString archiveName = QFileInfo(zipPath).fileName();
    QHash<QString, bool> taken; // name -> is a folder
    qint64 declared = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const QString name = EntryNameText(archive, index);
        TEntry entry;
        entry.index = index;
        entry.path = SafeRelativePath(name, &entry.folder);
        if (entry.path.isEmpty() || IsSymbolicLinkEntry(archive, index)) {
            SetError(error, u"압축 파일에 허용되지 않는 항목이 있습니다: %1"_s.arg(name));
            return false;
        }
        if (entry.path == archiveName) {
            SetError(error, u"압축 파일과 같은 이름의 항목이 있어 풀지 않았습니다: %1"_s.arg(name));
            return false;
        }
        if (!ClaimNames(taken, entry)) {
            SetError(error, u"같은 이름의 항목이 둘 이상 있어 풀지 않았습니다: %1"_s.arg(entry.path));
            return false;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (!entry.folder && zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            if (stat.size > static_cast<zip_uint64_t>(budget.left - declared)) {
                SetError(error, TooLargeText(budget, zipPath));
                return false;
            }
            declared += static_cast<qint64>(stat.size);
        }
        entries.push_back(entry);
    }
    return true;
}

bool ExtractArchive(const QString& zipPath, const QString& password, qint64 maxUnpackedBytes,
                    QString* error) {
    const QFileInfo archiveInfo(zipPath);
    const QString root = archiveInfo.absolutePath();
    TUnpackBudget budget;
    budget.limit = std::max<qint64>(0, maxUnpackedBytes);
    if (archiveInfo.size() <= budget.limit / kMaxUnpackRatio) {
        budget.limit = archiveInfo.size() * kMaxUnpackRatio;
    }
    budget.left = budget.limit;
    int code = 0;
    TZipHandle archive(zip_open(NativePath(zipPath).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        zip_error_t cause;
        zip_error_init_with_code(&cause, code);
        SetError(error, u"압축 파일을 열 수 없습니다: %1 (%2)"_s.arg(zipPath, LibzipText(&cause)));
        zip_error_fini(&cause);
        return false;
    }
    if (!password.isEmpty() && zip_set_default_password(archive.get(), ToAnsi(password).constData()) != 0) {
        SetError(error, ArchiveErrorText(archive.get()));
        return false;
    }

    std::vector<TEntry> entries;
    if (!ListEntries(archive.get(), zipPath, budget, entries, error)) {
        return false;
    }

    QSet<QString> checkedFolders;
    for (const TEntry& entry : entries) {
        if (!TargetIsUsable(root, entry, checkedFolders)) {
            SetError(error, u"압축을 풀 자리에 같은 이름의 항목이 있습니다: %1"_s.arg(entry.path));
            return false;
        }
    }

    // Everything is extracted into a hidden folder beside the final places
    // first; files move into place only when the whole archive came out.
    QTemporaryDir staging(root + u"/.unzip-XXXXXX"_s);
    if (!staging.isValid()) {
        SetError(error, u"임시 폴더를 만들 수 없습니다: %1 (%2)"_s.arg(root, staging.errorString()));
        return false;
    }
    const QString stagedRoot = staging.path() + u"/new"_s;
    QByteArray buffer(kCopyBufferSize, Qt::Uninitialized);
    for (const TEntry& entry : entries) {
        if (entry.folder) {
            continue;
        }
        const QString staged = stagedRoot + u'/' + entry.path;
        if (!QDir().mkpath(QFileInfo(staged).absolutePath())) {
            SetError(error, u"폴더를 만들 수 없습니다: %1"_s.arg(QFileInfo(staged).absolutePath()));
            return false;
        }
        if (!ExtractEntry(archive.get(), entry, staged, root + u'/' + entry.path, buffer, budget, zipPath,
                          error)) {
            return false;
        }
    }

    for (const TEntry& entry : entries) {
        if (!entry.folder && !SyncStaged(stagedRoot + u'/' + entry.path, root + u'/' + entry.path, error)) {
            return false;
        }
    }

    TPlacement placement(root, staging.path() + u"/old"_s);
    for (const TEntry& entry : entries) {
        const bool placed = entry.folder ? placement.makeFolders(entry.path, error)
                                         : placement.place(stagedRoot + u'/' + entry.path, entry.path, error);
        if (!placed) {
            if (!placement.undo()) {
                // What could not be put back must not go with the staging
                // folder.
                staging.setAutoRemove(false);
                if (error) {
                    *error += u" 원래 파일은 %1 폴더에 남아 있습니다."_s.arg(staging.path() + u"/old"_s);
                }
            }
            placement.flush();
            return false;
        }
    }
    placement.flush();
    return true;
}

struct TSourceEntry {
    QString name;   // stored name, "/" separated, folders end with "/"
    QString source; // file on disk; empty for a folder
};

bool IsPlainRelativePath(const QString& path) {
    bool folder = false;
    return !path.isEmpty() && SafeRelativePath(path, &folder) == path;
}

void CollectFolder(const QString& folder, const QString& relative, const QString& archivePath,
                   std::vector<TSourceEntry>& entries) {
    entries.push_back({relative + u'/', QString()});
    const QDir dir(folder + u'/' + relative);
    const QFileInfoList children = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsLast);
    for (const QFileInfo& child : children) {
        const QString childRelative = relative + u'/' + child.fileName();
        if (child.isDir()) {
            // Linked folders are not followed: they could lead in a circle
            // or out of the package.
            if (!child.isSymLink()) {
                CollectFolder(folder, childRelative, archivePath, entries);
            }
        } else if (child.absoluteFilePath() != archivePath) {
            entries.push_back({childRelative, child.absoluteFilePath()});
        }
    }
}

bool AddEntry(zip_t* archive, const TSourceEntry& entry, const QByteArray& password, QString* error) {
    const QByteArray name = entry.name.toUtf8();
    if (entry.source.isEmpty()) {
        if (zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8) < 0) {
            SetError(error,
                     u"압축 항목을 만들 수 없습니다: %1 (%2)"_s.arg(entry.name, ArchiveErrorText(archive)));
            return false;
        }
        return true;
    }
    zip_error_t cause;
    zip_error_init(&cause);
    zip_source_t* source = zip_source_file_create(NativePath(entry.source).constData(), 0, 0, &cause);
    if (!source) {
        SetError(error, u"파일을 읽을 수 없습니다: %1 (%2)"_s.arg(entry.source, LibzipText(&cause)));
        zip_error_fini(&cause);
        return false;
    }
    zip_error_fini(&cause);
    const zip_int64_t index =
        zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        SetError(error,
                 u"압축 항목을 만들 수 없습니다: %1 (%2)"_s.arg(entry.name, ArchiveErrorText(archive)));
        return false;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, kDeflateLevel) != 0 ||
        (!password.isEmpty() &&
         zip_file_set_encryption(archive, at, ZIP_EM_TRAD_PKWARE, password.constData()) != 0)) {
        SetError(error,
                 u"압축 항목을 만들 수 없습니다: %1 (%2)"_s.arg(entry.name, ArchiveErrorText(archive)));
        return false;
    }
    return true;
}

bool WriteArchive(const QString& folder, const QString& archivePath, const QByteArray& password,
                  const QStringList& files, QString* error) {
    std::vector<TSourceEntry> entries;
    for (QString listed : files) {
        listed.replace(u'\\', u'/');
        while (listed.endsWith(u'/')) {
            listed.chop(1);
        }
        if (!IsPlainRelativePath(listed)) {
            SetError(error, u"압축할 수 없는 경로입니다: %1"_s.arg(listed));
            return false;
        }
        const QFileInfo info(folder + u'/' + listed);
        if (info.isDir()) {
            CollectFolder(folder, listed, archivePath, entries);
        } else if (info.isFile()) {
            entries.push_back({listed, info.absoluteFilePath()});
        } else {
            SetError(error, u"압축할 파일이 없습니다: %1"_s.arg(info.filePath()));
            return false;
        }
    }
    if (entries.empty()) {
        // libzip writes no file at all for an empty archive.
        SetError(error, u"압축할 파일이 없습니다."_s);
        return false;
    }

    int code = 0;
    TZipHandle archive(zip_open(NativePath(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        zip_error_t cause;
        zip_error_init_with_code(&cause, code);
        SetError(error, u"압축 파일을 만들 수 없습니다: %1 (%2)"_s.arg(archivePath, LibzipText(&cause)));
        zip_error_fini(&cause);
        return false;
    }
    for (const TSourceEntry& entry : entries) {
        if (!AddEntry(archive.get(), entry, password, error)) {
            return false;
        }
    }
    // libzip writes into a temporary file beside the archive and renames it
    // only when everything was written.
    if (zip_close(archive.get()) != 0) {
        SetError(error,
                 u"압축 파일을 쓸 수 없습니다: %1 (%2)"_s.arg(archivePath, ArchiveErrorText(archive.get())));
        return false;
    }
    archive.release();
    return true;
}

} // namespace

QString GetPackagePassword(const TSettings& settings, const QString& contentType, bool print) {
    if (contentType == "lecture"_L1) {
        // A lecture package has no print form.
        return print ? QString() : settings.packagePasswords.value(contentType);
    }
    if (contentType != "exam"_L1 && contentType != "examtext"_L1 && contentType != "concept"_L1) {
        return {};
    }
    return settings.packagePasswords.value(print ? contentType + "_print"_L1 : contentType);
}

QString GetLecturePassword(const TSettings& settings) {
    return GetPackagePassword(settings, u"lecture"_s, false);
}

qint64 MaxUnpackedBytes(const TSettings& settings) {
    return qint64(settings.maxUnpackedMegabytes) << 20;
}

bool UnzipPackage(const QString& zipPath, const QString& password, bool deleteArchive, QString* error,
                  qint64 maxUnpackedBytes) {
    if (!QFileInfo(zipPath).isFile()) {
        SetError(error, u"압축 파일이 없습니다: %1"_s.arg(zipPath));
        return false;
    }
    const bool ok = ExtractArchive(zipPath, password, maxUnpackedBytes, error);
    if (deleteArchive) {
        QFile::remove(zipPath);
    }
    return ok;
}

bool ZipFiles(const QString& folder, const QString& archiveName, const QString& password, bool deleteFiles,
              const QStringList& files, QString* error) {
    const QString archivePath = QFileInfo(folder + u'/' + archiveName).absoluteFilePath();
    if (!WriteArchive(folder, archivePath, ToAnsi(password), files, error)) {
        // An archive of that name from an earlier run must not pass for the
        // one that failed.
        QFile::remove(archivePath);
        return false;
    }
    if (deleteFiles) {
        for (QString listed : files) {
            listed.replace(u'\\', u'/');
            const QString path = folder + u'/' + listed;
            const QFileInfo info(path);
            if (info.isDir() && !info.isSymLink()) {
                DeleteFolderTree(path, true);
            } else {
                QFile::remove(path);
            }
        }
    }
    return true;
}
