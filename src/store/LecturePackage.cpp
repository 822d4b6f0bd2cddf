/*
 * Builds lecture packages and reads and writes the small description file kept beside a lecture
 * file. MakeLecturePackage assembles its parts in the user's lecture work folder: a
 * lectureinfo.xml naming one new page by a GUID, and a GUID-named page folder holding
 * pageinfo.xml, a copy of the background picture and three empty data files. It then zips them
 * with the lecture password into "e.ryx" or "c.ryx" and deletes the loose parts. The work folder
 * is the same for every call by a user, so builds must not overlap. WriteLectureDat writes the
 * name, a type digit, the play seconds and a fixed value one per line in the ANSI code page, and
 * ReadLectureDat reads the name or seconds back by line position.
 */
#include "store/LecturePackage.h"

#include "platform/CodePage.h"
#include "platform/SafeFile.h"
#include "store/FileUtils.h"
#include "store/Packages.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace {

const auto kLectureInfoName = "lectureinfo.xml"_L1;
const auto kPageInfoName = "pageinfo.xml"_L1;
const auto kBackgroundName = "bgimg.png"_L1;
// The order matters: the archive entry list in MakeLecturePackage indexes these names as 0 to 2.
const char* const kDataFileNames[] = {"packet.dat", "action.dat", "sound.dat"};

// Both description files start with the same declaration, spelled the way the
// recording tool and the viewer have always read it.
QByteArray WithDeclaration(const QByteArray& body) {
    // QXmlStreamWriter writes no declaration here because writeStartDocument is never called, so
    // this function prepends one. trimmed removes the writer's leading and trailing whitespace
    // before a single final line break is added.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + body.trimmed() + '\n';
}

// Only exams and concepts get a package; a passage or unknown type gives empty text, and
// MakeLecturePackage stops.
QString ArchiveNameFor(const QString& contentType) {
    if (contentType == "exam"_L1) {
        return u"e.ryx"_s;
    }
    if (contentType == "concept"_L1) {
        return u"c.ryx"_s;
    }
    return {};
}

// The description's lines; nothing, with tooLarge set, for a file larger
// than a description can be.
QStringList ReadLines(const QString& path, bool* tooLarge) {
    // tooLarge is reset first, so it is true only after an oversized read.
    if (tooLarge) {
        *tooLarge = false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // One byte more than a description may hold, to tell a full one from a
    // longer one (a file's size is not trusted: a device reads on forever).
    const QByteArray bytes = file.read(kMaxLectureDatBytes + 1);
    if (bytes.size() > kMaxLectureDatBytes) {
        if (tooLarge) {
            *tooLarge = true;
        }
        return {};
    }
    // Splitting on "\n" and removing one trailing "\r" accepts both CRLF and LF files. A final
    // line break leaves a trailing empty element, which does not affect index lookups. A missing
    // file gives an empty list.
    QStringList lines = FromAnsi(bytes).split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    return lines;
}

} // namespace

// Returns 0 x 0 for an unreadable, short or non-PNG file. The 8-byte signature is followed by the
// IHDR length and type, then the big-endian width at bytes 16-19 and height at 20-23. word(18)
// combines bytes 18 and 19, the low half of the width: bytes 00 00 03 20 give 800.
QSize PngSize(const QString& path) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QSize(0, 0);
    }
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith(signature)) {
        return QSize(0, 0);
    }
    const auto word = [&head](int offset) {
        return (static_cast<unsigned char>(head.at(offset)) << 8) |
               static_cast<unsigned char>(head.at(offset + 1));
    };
    return QSize(word(18), word(22));
}

QString WriteLectureInfo(const QString& folder) {
    const QUuid id = QUuid::createUuid();
    if (id.isNull()) {
        return {};
    }
    // The upper-case, braced GUID becomes both the page folder's name and the prefix of its
    // archive entries.
    const QString guid = id.toString(QUuid::WithBraces).toUpper();

    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.writeStartElement(u"root"_s);
    xml.writeStartElement(u"lecture"_s);
    xml.writeAttribute(u"lastdrawno"_s, u"0"_s);
    xml.writeEndElement();
    xml.writeStartElement(u"pages"_s);
    xml.writeStartElement(u"page"_s);
    xml.writeAttribute(u"id"_s, guid);
    xml.writeAttribute(u"frames"_s, u"0"_s);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();

    // Empty text is returned if the file cannot be written, so a GUID is returned only when
    // lectureinfo.xml exists.
    if (!WriteFileAtomically(folder + u'/' + kLectureInfoName, WithDeclaration(data))) {
        return {};
    }
    return guid;
}

// A missing or non-PNG picture is written as width and height 0 rather than failing; only a failed
// write returns false.
bool WritePageInfo(const QString& folder, const QString& picturePath) {
    const QSize size = PngSize(picturePath);

    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.writeStartElement(u"root"_s);
    xml.writeStartElement(u"pageinfo"_s);
    xml.writeAttribute(u"width"_s, QString::number(size.width()));
    xml.writeAttribute(u"height"_s, QString::number(size.height()));
    xml.writeEndElement();
    xml.writeStartElement(u"lectureimage"_s);
    xml.writeAttribute(u"type"_s, u"LectureImage"_s);
    xml.writeAttribute(u"fileext"_s, u".png"_s);
    xml.writeEndElement();
    xml.writeStartElement(u"resources"_s);
    xml.writeAttribute(u"lastused"_s, u"0"_s);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();

    return WriteFileAtomically(folder + u'/' + kPageInfoName, WithDeclaration(data));
}

QString MakeLecturePackage(const TFolderLayout& layout, const TSettings& settings, const QString& contentType,
                           const QString& backgroundPicturePath) {
    const QString archiveName = ArchiveNameFor(contentType);
    if (archiveName.isEmpty()) {
        return {};
    }
    const QString workFolder = layout.GetLectureWorkFolder();
    if (!ForceFolder(workFolder)) {
        return {};
    }
    const QString guid = WriteLectureInfo(workFolder);
    if (guid.isEmpty()) {
        return {};
    }
    // The page folder sits beside lectureinfo.xml, matching the entry paths below.
    const QString pageFolder = workFolder + u'/' + guid;
    // Whatever happens below, the assembled files do not outlive this call.
    const auto discardParts = [&]() {
        QFile::remove(workFolder + u'/' + kLectureInfoName);
        DeleteFolderTree(pageFolder, true);
    };

    bool assembled = ForceFolder(pageFolder) && WritePageInfo(pageFolder, backgroundPicturePath);
    if (assembled) {
        const QString background = pageFolder + u'/' + kBackgroundName;
        // QFile::copy does not overwrite an existing file, so a background left from an earlier
        // build is removed first.
        QFile::remove(background);
        assembled = QFile::copy(backgroundPicturePath, background);
    }
    for (const char* name : kDataFileNames) {
        // Because && short-circuits, no further files are created once a step fails.
        assembled = assembled && CreateEmptyFile(pageFolder + u'/' + QLatin1String(name));
    }
    if (!assembled) {
        discardParts();
        return {};
    }

    // Paths are relative to workFolder and use "/". They must name exactly the files written
    // above.
    const QStringList entries = {
        kLectureInfoName,
        guid + u'/' + kBackgroundName,
        guid + u'/' + QLatin1String(kDataFileNames[0]),
        guid + u'/' + QLatin1String(kDataFileNames[1]),
        guid + u'/' + QLatin1String(kDataFileNames[2]),
        guid + u'/' + kPageInfoName,
    };
    const bool packed = ZipFiles(workFolder, archiveName, GetLecturePassword(settings), true, entries);
    // The parts are discarded whether or not packing succeeded.
    discardParts();
    return packed ? workFolder + u'/' + archiveName : QString();
}

// Only the file name changes, and every "ryx" in it is replaced: "/l/aryx.ryx" gives
// "/l/adat.dat". With no "/", slash is -1 and the whole string is treated as the name.
QString LectureDatPath(const QString& lectureFilePath) {
    // Only the file name changes: a folder whose name happens to hold "ryx"
    // stays where it is.
    const qsizetype slash = lectureFilePath.lastIndexOf(u'/');
    QString name = lectureFilePath.mid(slash + 1);
    name.replace("ryx"_L1, "dat"_L1);
    return lectureFilePath.left(slash + 1) + name;
}

bool WriteLectureDat(const QString& lectureFilePath, const QString& lectureName, const QString& contentType,
                     qint32 playSeconds) {
    // One item per line: a line break inside the name would shift the play
    // seconds to another line, so the name is kept on its line.
    QString name = lectureName;
    // "\r\n" is replaced first so that it becomes one space, not two.
    name.replace(u"\r\n"_s, u" "_s);
    name.replace(u'\r', u' ');
    name.replace(u'\n', u' ');
    const QStringList lines = {
        name,
        contentType == "concept"_L1 ? u"2"_s : u"1"_s,
        QString::number(playSeconds),
        u"2"_s,
    };
    QByteArray data;
    for (const QString& line : lines) {
        data += ToAnsi(line) + kAnsiLineBreak;
    }
    // Each line ends with kAnsiLineBreak, and the whole file is replaced in one step.
    return WriteFileAtomically(LectureDatPath(lectureFilePath), data);
}

QString ReadLectureDat(const QString& dataFilePath, const QString& itemName, bool* tooLarge) {
    if (tooLarge) {
        *tooLarge = false;
    }
    qsizetype line = -1;
    if (itemName == "lecture_name"_L1) {
        line = 0;
    } else if (itemName == "play_seconds"_L1) {
        line = 2;
    } else {
        // An unknown item name returns empty text without reading the file.
        return {};
    }
    const QStringList lines = ReadLines(dataFilePath, tooLarge);
    // A missing line gives empty text; a one-line file, for example, has no play seconds.
    return line < lines.size() ? lines.at(line) : QString();
}
