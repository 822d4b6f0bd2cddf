// Writes the seed packages of fuzz_unzip_package into the folder given as the
// only argument: small packages as the program makes them (ZipFiles, with
// the password the target uses), two kinds only older tools wrote, and the
// packages a hostile server could send that must be refused whole (two
// entries of one name, an entry named like the archive, a folder and a file
// of one name, an archive that unpacks to far more than its size).

#include "store/Packages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"Wq8#rT2m!Lk4vB9z_Hd3"_s;

bool Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Packs the given files (name -> bytes) with the program's packer and copies
// the archive to target.
bool Pack(const QString& target, const QList<QPair<QString, QByteArray>>& files, const QString& password) {
    QTemporaryDir work;
    QStringList names;
    for (const auto& [name, bytes] : files) {
        if (name.endsWith(u'/')) {
            QDir().mkpath(work.path() + u'/' + name);
        } else if (!Write(work.path() + u'/' + name, bytes)) {
            return false;
        }
        const QString top = name.section(u'/', 0, 0);
        if (!names.contains(top)) {
            names << top;
        }
    }
    QString error;
    if (!ZipFiles(work.path(), u"out.zip"_s, password, false, names, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return false;
    }
    QFile::remove(target);
    return QFile::copy(work.path() + u"/out.zip"_s, target);
}

// An archive written with libzip directly: a stored (not compressed) entry
// and a name in code page 949 without the UTF-8 flag.
bool PackRaw(const QString& target) {
    QFile::remove(target);
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        return false;
    }
    static const char stored[] = "stored, not compressed";
    static const char korean[] = "\xb9\xae\xc7\xd7 1";       // "문항 1"
    static const char koreanName[] = "\xb9\xae\xc7\xd7.txt"; // "문항.txt"
    zip_source_t* a = zip_source_buffer(zip, stored, sizeof(stored) - 1, 0);
    zip_source_t* b = zip_source_buffer(zip, korean, sizeof(korean) - 1, 0);
    const zip_int64_t ia = zip_file_add(zip, "stored.txt", a, ZIP_FL_ENC_UTF_8);
    const zip_int64_t ib = zip_file_add(zip, koreanName, b, ZIP_FL_ENC_RAW);
    const bool ok =
        ia >= 0 && ib >= 0 && zip_set_file_compression(zip, zip_uint64_t(ia), ZIP_CM_STORE, 0) == 0 &&
        zip_file_set_encryption(zip, zip_uint64_t(ia), ZIP_EM_TRAD_PKWARE, kPassword.toUtf8().constData()) ==
            0 &&
        zip_set_file_compression(zip, zip_uint64_t(ib), ZIP_CM_STORE, 0) == 0;
    if (!ok) {
        zip_discard(zip);
        return false;
    }
    return zip_close(zip) == 0;
}

// Renames every "from" in the archive's bytes (local headers and central
// directory alike) to "to", which has the same length.
bool Rename(const QString& path, const QByteArray& from, const QByteArray& to) {
    QFile file(path);
    if (from.size() != to.size() || !file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    bytes.replace(from, to);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// Sets every entry's compression method (local headers and central
// directory) to one no unpacker knows.
bool UnknownMethod(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray bytes = in.readAll();
    const auto patch = [&bytes](const QByteArray& signature, qsizetype offset) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            if (at + offset + 2 <= bytes.size()) {
                bytes[at + offset] = char(0xFF);
                bytes[at + offset + 1] = 0;
            }
        }
    };
    patch(QByteArray("PK\x03\x04", 4), 8);
    patch(QByteArray("PK\x01\x02", 4), 10);
    return Write(target, bytes);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const QString page = u"{4F1C2B9E-7A3D-4E21-9B6C-0D8E5A7F3C12}"_s;
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 29);
    const bool ok =
        Pack(out + u"/lecture.zip"_s,
             {{u"lectureinfo.xml"_s, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><lecture "
                                     "lastdrawno=\"0\"/><pages><page id=\"" +
                                         page.toUtf8() + "\" frames=\"0\"/></pages></root>\n"},
              {page + u"/pageinfo.xml"_s, "<root><pageinfo width=\"16\" height=\"16\"/></root>\n"},
              {page + u"/bgimg.png"_s, png},
              {page + u"/packet.dat"_s, QByteArray()},
              {page + u"/action.dat"_s, QByteArray()}},
             kPassword) &&
        Pack(out + u"/exam.zip"_s,
             {{u"1234567.xml"_s, "<exam key=\"1234567\"><answer>3</answer></exam>\n"},
              {u"img/q1.png"_s, png},
              {u"keep.txt"_s, "a newer keep.txt"}},
             kPassword) &&
        Pack(out + u"/plain-folders.zip"_s,
             {{u"empty/"_s, QByteArray()},
              {u"old/inner.txt"_s, "inner file, newer"},
              {u"a.txt"_s, "a"},
              {u"b.txt"_s, "b"}},
             QString()) &&
        PackRaw(out + u"/stored-cp949.zip"_s) &&
        UnknownMethod(out + u"/stored-cp949.zip"_s, out + u"/unknown-method.zip"_s) &&
        Pack(out + u"/same-name-twice.zip"_s,
             {{u"lectureinfo.xml"_s, "the first of two"},
              {u"lectureinfo.xmm"_s, "the second of two"},
              {u"later.txt"_s, "after both"}},
             kPassword) &&
        Rename(out + u"/same-name-twice.zip"_s, "lectureinfo.xmm", "lectureinfo.xml") &&
        Pack(out + u"/named-like-the-archive.zip"_s,
             {{u"keep.txt"_s, "replaced keep.txt"}, {u"package.zip"_s, "not a package"}}, kPassword) &&
        Pack(out + u"/folder-and-file.zip"_s,
             {{u"lectureinfo.xml"_s, "replaced first"},
              {u"page/"_s, QByteArray()},
              {u"page/bgimg.pnh/"_s, QByteArray()},
              {u"page/bgimg.png"_s, png}},
             kPassword) &&
        Rename(out + u"/folder-and-file.zip"_s, "bgimg.pnh", "bgimg.png") &&
        Pack(out + u"/large-ratio.zip"_s, {{u"zeros.bin"_s, QByteArray(1 << 20, '\0')}}, QString());
    return ok ? 0 : 1;
}
