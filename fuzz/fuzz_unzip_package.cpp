// Package unpacking: any bytes as a downloaded package, unpacked into a folder
// that already holds files, a folder and a link that leads out of it.
//
// Always: nothing is written outside the folder, no staging folder is left
// behind, the archive is gone afterwards, every file in the folder is either
// as it was or holds exactly one entry's bytes (nothing half-written), and a
// package that unpacks has every ordinary entry in place with its bytes; a
// refused package leaves the folder exactly as it was, an entry named like
// the archive is refused, and so is a package that unpacks to more than 100
// times its size.

#include "FuzzSupport.h"
#include "store/Packages.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <cstdlib>
#include <memory>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// The seeds (fuzz/corpus/fuzz_unzip_package) are encrypted with this.
const QString kPassword = u"Wq8#rT2m!Lk4vB9z_Hd3"_s;
const QString kArchiveName = u"package.zip"_s;
// Archives that unpack to more than this are not unpacked here (the RAM disk
// is shared with the rest of the machine).
constexpr qint64 kLargestUnpacked = 64ll << 20;

// Unpacking is all or nothing: a refused package leaves the folder as it was,
// and nothing unpacks to more than 100 times its archive.
constexpr bool AllOrNothing() { return true; }

struct TArchiveEntry {
    QByteArray rawName;
    bool folder = false;
    bool readable = false;
    QByteArray bytes;
};

struct TArchive {
    bool opens = false;
    bool tooLarge = false;
    qint64 unpackedSize = 0;
    std::vector<TArchiveEntry> entries;
};

// Reads the archive on its own, from memory, with the same library.
TArchive ReadArchive(const QByteArray& bytes) {
    TArchive archive;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return archive;
    }
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(source);
        return archive;
    }
    archive.opens = true;
    zip_set_default_password(zip, kPassword.toUtf8().constData());
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count && !archive.tooLarge; ++i) {
        TArchiveEntry entry;
        const char* name = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        entry.rawName = name ? QByteArray(name) : QByteArray();
        entry.folder = entry.rawName.endsWith('/') || entry.rawName.endsWith('\\');
        if (zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
            entry.readable = true;
            for (;;) {
                const zip_int64_t got = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
                if (got < 0) {
                    entry.readable = false;
                    break;
                }
                if (got == 0) {
                    break;
                }
                archive.unpackedSize += got;
                if (archive.unpackedSize > kLargestUnpacked) {
                    archive.tooLarge = true;
                    break;
                }
                entry.bytes.append(buffer.constData(), got);
            }
            zip_fclose(file);
        }
        archive.entries.push_back(std::move(entry));
    }
    zip_close(zip);
    return archive;
}

// What a folder holds: "f" + bytes for a file, "d" for a folder, "l" + target
// for a link.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> state;
    for (const QString& relative : ListTree(folder)) {
        const QFileInfo info(folder + u'/' + relative);
        if (info.isSymLink()) {
            state.insert(relative, "l" + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            state.insert(relative, "d");
        } else {
            state.insert(relative, "f" + ReadWholeFile(info.filePath()));
        }
    }
    return state;
}

// A name that any unpacker puts at exactly that relative path.
bool IsOrdinaryName(const QByteArray& name) {
    static const QRegularExpression ordinary(
        u"^[A-Za-z0-9_{}-][A-Za-z0-9_.{}-]*(/[A-Za-z0-9_{}-][A-Za-z0-9_.{}-]*)*$"_s);
    return ordinary.match(QString::fromLatin1(name)).hasMatch();
}

void Prepare(const QString& base, const QString& folder) {
    QDir(base).removeRecursively();
    FUZZ_CHECK(QDir().mkpath(folder + u"/old"_s) && QDir().mkpath(base + u"/outside"_s), u"cannot prepare"_s);
    FUZZ_CHECK(WriteWholeFile(base + u"/outside/sentinel.txt"_s, "outside") &&
                   WriteWholeFile(folder + u"/keep.txt"_s, "kept from before") &&
                   WriteWholeFile(folder + u"/lectureinfo.xml"_s, "an older lecture") &&
                   WriteWholeFile(folder + u"/old/inner.txt"_s, "inner file from before") &&
                   QFile::link(u"../outside"_s, folder + u"/link"_s),
               u"cannot prepare the folder"_s);
}

} // namespace

// libzip 1.7 keeps a few hundred bytes when it cannot open an entry with an
// unknown compression method (zip_fopen_index_encrypted): its own fault,
// alike for the program and for the reading above. The library is built
// without frame pointers, so the quick stacks end inside it and the
// suppression names the library, not the function (full stacks cost eight
// times the time).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libzip.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = FuzzBytes(data, size);
    const TArchive archive = ReadArchive(bytes);
    if (archive.tooLarge) {
        return -1; // not kept in the corpus
    }

    const QString base = FuzzScratchFolder() + u"/unzip"_s;
    const QString folder = base + u"/package"_s;
    const QString zipPath = folder + u'/' + kArchiveName;
    Prepare(base, folder);
    const QMap<QString, QByteArray> outsideBefore = Snapshot(base + u"/outside"_s);
    const QMap<QString, QByteArray> before = Snapshot(folder);
    FUZZ_CHECK(WriteWholeFile(zipPath, bytes), u"cannot write the package"_s);

    QString error;
    const bool unpacked = UnzipPackage(zipPath, kPassword, true, &error);

    // Nothing outside the folder changed, nothing is left of the staging.
    FUZZ_CHECK(ListTree(base).filter(QRegularExpression(u"^(package|outside)(/|$)"_s)).size() ==
                   ListTree(base).size(),
               u"something appeared beside the folder: "_s + ListTree(base).join(u' '));
    FUZZ_CHECK(Snapshot(base + u"/outside"_s) == outsideBefore, u"the link was followed out of the folder"_s);
    FUZZ_CHECK(!QFileInfo::exists(zipPath), u"the archive was not deleted"_s);
    const QMap<QString, QByteArray> after = Snapshot(folder);
    for (auto it = after.begin(); it != after.end(); ++it) {
        FUZZ_CHECK(!it.key().contains(u".unzip-"_s), u"staging left behind: "_s + it.key());
        FUZZ_CHECK(!it.value().startsWith('l') || before.value(it.key()) == it.value(),
                   u"a link was unpacked: "_s + it.key());
    }
    FUZZ_CHECK(unpacked || !error.isEmpty(), u"a refusal without a reason"_s);

    // Every file is as it was or holds one whole entry.
    QSet<QByteArray> contents;
    qint64 filesSize = 0;
    for (const TArchiveEntry& entry : archive.entries) {
        if (!entry.folder && entry.readable) {
            contents.insert(entry.bytes);
            filesSize += entry.bytes.size();
        }
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (it.value().startsWith('f') && before.value(it.key()) != it.value()) {
            FUZZ_CHECK(contents.contains(it.value().mid(1)),
                       u"'%1' holds bytes of no entry (%2 bytes)"_s.arg(it.key()).arg(it.value().size() - 1));
        }
    }

    if (!unpacked) {
        if (AllOrNothing()) {
            FUZZ_CHECK(after == before, u"a refused package changed the folder: "_s + error);
        }
        return 0;
    }

    // Unpacked: the library reads the same archive alike, and every ordinary
    // entry is in place.
    FUZZ_CHECK(archive.opens, u"a package unpacked that does not open: "_s + QString::number(size));
    QHash<QByteArray, int> nameCount;
    for (const TArchiveEntry& entry : archive.entries) {
        FUZZ_CHECK(entry.folder || entry.readable, u"a package unpacked with a file that cannot be read: "_s +
                                                       QString::fromUtf8(entry.rawName));
        nameCount[entry.rawName] += 1;
    }
    if (AllOrNothing()) {
        FUZZ_CHECK(filesSize <= 100 * qint64(size),
                   u"a package of %1 bytes unpacked to %2"_s.arg(size).arg(filesSize));
    }
    for (const TArchiveEntry& entry : archive.entries) {
        if (entry.folder || !IsOrdinaryName(entry.rawName) || nameCount.value(entry.rawName) > 1) {
            continue;
        }
        bool parentOfAnother = false;
        for (const TArchiveEntry& other : archive.entries) {
            parentOfAnother = parentOfAnother || other.rawName.startsWith(entry.rawName + '/');
        }
        if (parentOfAnother) {
            continue;
        }
        const QString name = QString::fromLatin1(entry.rawName);
        if (name == kArchiveName) {
            FUZZ_CHECK(!AllOrNothing(), u"an entry named like the archive was unpacked"_s);
            continue;
        }
        FUZZ_CHECK(after.value(name) == "f" + entry.bytes, u"entry '%1' is not in place"_s.arg(name));
    }
    return 0;
}
