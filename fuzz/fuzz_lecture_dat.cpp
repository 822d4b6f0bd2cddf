// The lecture description file ("A000000042.dat" beside "A000000042.ryx"):
// any file reads without a fault, and what the program writes reads back.

#include "FuzzSupport.h"
#include "store/LecturePackage.h"

#include <QDir>
#include <fuzzer/FuzzedDataProvider.h>

using namespace Qt::StringLiterals;

namespace {

void CheckAnyFile(const QByteArray& file) {
    const QString path = FuzzScratchFolder() + u"/A000000042.dat"_s;
    FUZZ_CHECK(WriteWholeFile(path, file), u"cannot write the description file"_s);
    const QString name = ReadLectureDat(path, u"lecture_name"_s);
    const QString seconds = ReadLectureDat(path, u"play_seconds"_s);
    // The check requires this key to read back empty whatever the file holds, so lecture_type is
    // treated as an item the reader never yields as text.
    FUZZ_CHECK(ReadLectureDat(path, u"lecture_type"_s).isEmpty(), u"an unknown item reads as text"_s);
    for (const QString& item : {name, seconds}) {
        FUZZ_CHECK(!item.contains(u'\n'), u"an item holds a line break: "_s + item.left(80));
    }
    // The name is the first line.
    const QString text = QString::fromUtf8(file);
    // The name read must be a prefix of the decoded file. An empty name passes trivially, as an
    // empty input gives.
    FUZZ_CHECK(text.startsWith(name), u"the name is not the file's first line: "_s + name.left(80));
    if (!seconds.isEmpty()) {
        // The seconds must follow a line break, so they come from a later line and never from the
        // first line, which holds the name.
        FUZZ_CHECK(text.contains(u'\n' + seconds), u"the play seconds are not a line of the file"_s);
    }
}

// Values are consumed in a fixed order: integer, flag, name, folder, then the rest as the file
// name. Reordering them changes what every saved input produces.
void CheckRoundTrip(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const qint32 playSeconds = input.ConsumeIntegral<qint32>();
    const bool isConcept = input.ConsumeBool();
    const QString lectureName = QString::fromUtf8(input.ConsumeRandomLengthString(200));
    // A folder and a file name of any kind: only the file name's "ryx"
    // becomes "dat".
    QString folderName = QString::fromUtf8(input.ConsumeRandomLengthString(24));
    // Slashes and null characters are removed so the folder stays a single path component. Empty,
    // "." and ".." become "ryx", a folder holding "ryx" that must survive unchanged in the
    // description path.
    folderName.replace(u'/', u'_');
    folderName.remove(QChar(0));
    if (folderName.isEmpty() || folderName == "."_L1 || folderName == ".."_L1) {
        folderName = u"ryx"_s;
    }
    QString fileName = QString::fromUtf8(input.ConsumeRemainingBytesAsString());
    fileName.replace(u'/', u'_');
    fileName.remove(QChar(0));
    if (fileName.isEmpty() || fileName == "."_L1 || fileName == ".."_L1 || fileName.toUtf8().size() > 200) {
        fileName = u"A000000042.ryx"_s;
    }

    const QString folder = FuzzScratchFolder() + u"/dat/"_s + folderName;
    FUZZ_CHECK(QDir().mkpath(folder), u"cannot make the folder "_s + folder);
    const QString lecturePath = folder + u'/' + fileName;
    const QString datPath = LectureDatPath(lecturePath);
    QString expectedName = fileName;
    // QString::replace changes every "ryx" in the file name, e.g. "ryxryx.ryx" becomes
    // "datdat.dat". The folder part is left alone.
    expectedName.replace(u"ryx"_s, u"dat"_s);
    FUZZ_CHECK(datPath == folder + u'/' + expectedName,
               u"the description of %1 is %2"_s.arg(lecturePath, datPath));

    // Very long paths are skipped before anything is written, so only the path mapping is checked
    // for them.
    if (datPath.toUtf8().size() > 4000 || expectedName.toUtf8().size() > 255) {
        return;
    }
    // Removing a leftover file first means the read-back can only see what this write produced.
    QFile::remove(datPath);
    FUZZ_CHECK(WriteLectureDat(lecturePath, lectureName, isConcept ? u"concept"_s : u"exam"_s, playSeconds),
               u"cannot write "_s + datPath);
    // The seconds must read back as the integer's decimal text, e.g. -5 as "-5".
    FUZZ_CHECK(ReadLectureDat(datPath, u"play_seconds"_s) == QString::number(playSeconds),
               u"play seconds %1 read back as '%2' (name '%3')"_s.arg(playSeconds)
                   .arg(ReadLectureDat(datPath, u"play_seconds"_s), lectureName.left(80)));
    const QString nameRead = ReadLectureDat(datPath, u"lecture_name"_s);
    // A name holding a line break cannot come back as one line, so only names without '\n' or '\r'
    // must round-trip.
    if (!lectureName.contains(u'\n') && !lectureName.contains(u'\r')) {
        FUZZ_CHECK(nameRead == lectureName, u"name '%1' read back as '%2'"_s.arg(lectureName, nameRead));
    }
    QFile::remove(datPath);
    // rmdir removes only an empty folder, and the shared "dat" parent is kept.
    QDir().rmdir(folder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckAnyFile(FuzzBytes(data, size));
    CheckRoundTrip(data, size);
    return 0;
}
