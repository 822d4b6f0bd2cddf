/*
 * Seeds rows for the lectures that the demo exams name and builds those lectures' files when a
 * path under the lecture folders asks for one. SeedDemoLectures runs once, guarded by a seed mark
 * inside one transaction. It inserts the base lectures under the keys the exams give, then the
 * hint and detail lectures under new keys, and gives each a code and a lecture_matches row. Type,
 * length, status, dates, manager and maker of each lecture come from one seed number by modulo
 * arithmetic. MakeLectureFile checks the path and the lecture's row, then packs three drawn pages
 * into a password-protected board package or stacks two drawn pages into one PNG.
 */
#include "DemoLectures.h"

#include "DemoPictures.h"
#include "Lectures.h"
#include "Replies.h"
#include "Seed.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "store/Addressing.h"
#include "store/Packages.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <cstdio>

namespace devserver {

namespace fs = std::filesystem;

// Aliases l (lectures) and u (users, through COALESCE) must match a join in the caller's query;
// the 17 columns line up one for one with kLectureNames, so adding or moving one means changing
// both lists or LectureObject mislabels fields.
const char kLectureColumns[] =
    "l.lecture_key, l.lecture_code, l.lecture_type, l.lecture_name, l.play_seconds, l.status, l.lecture_level, "
    "l.content_key, l.content_type, l.manager_name, l.make_user_key, COALESCE(u.user_name, ''), "
    "l.request_datetime, l.update_datetime, l.order_no, l.block_order, l.cl_key";

namespace {
// Column i of kLectureColumns is read under name i; the COALESCE user name becomes
// "make_user_name".
const char* const kLectureNames[] = {
    "lecture_key",      "lecture_code",    "lecture_type",  "lecture_name",  "play_seconds",
    "status",           "lecture_level",   "content_key",   "content_type",  "manager_name",
    "make_user_key",    "make_user_name",  "request_datetime", "update_datetime", "order_no",
    "block_order",      "cl_key"};
} // namespace

// RowObject pairs row values with kLectureNames by position only, so the row must come from a
// select of kLectureColumns.
QJsonObject LectureObject(const Row& row) { return RowObject(row, kLectureNames); }

std::string LectureArrayJson(const std::vector<Row>& rows) { return RowArrayJson(rows, kLectureNames); }

namespace {

// code goes to lecture_level in both lectures and lecture_matches, number becomes block_order, and
// caption is appended to the exam's name to form the lecture name.
struct Level {
    const char* code;
    int number;
    const char* caption;
};
constexpr Level kBase{"lecdef", 11, "기본 강의"};
constexpr Level kDetail{"lecdet", 12, "상세 강의"};
constexpr Level kHint{"lechint", 10, "요약 강의"};

const char* const kManagers[] = {"이지훈", "박서연", "최민수"};

// Board lectures most often, then pictures, now and then a video.
const char* TypeFor(qint64 key) {
    // Remainders 0, 1 and 2 give boards, 3 and 4 pictures, 5 a video; for example seed 9 gives 9 %
    // 6 = 3, a picture lecture.
    switch (key % 6) {
    case 3:
    case 4:
        return "e-img";
    case 5:
        return "e-mp4";
    default:
        return "e-ryx";
    }
}

// With key nullopt the lecture_key is written as NULL, so the database assigns it. Worked case,
// seed 7: 7 % 6 = 1 gives "e-ryx", seconds 180 + 259 = 439, requested 37 days before now, updated
// 7 days after that, status "active" (7 % 11 and 7 % 13 are nonzero), manager kManagers[1].
void InsertLecture(Database& db, std::optional<qint64> key, qint64 examKey, const QString& examName, qint64 clKey,
                   const Level& level, int orderNo, qint64 seed, const QDateTime& now) {
    const char* type = TypeFor(seed);
    // Pictures have no play time; other types get 180 to 1079 seconds.
    const int seconds = std::string(type) == "e-img" ? 0 : 180 + static_cast<int>(seed * 37 % 900);
    const QDateTime requested = now.addDays(-(30 + seed % 300));
    const QString name = QStringLiteral("%1 %2").arg(examName, QString::fromUtf8(level.caption));
    // The % 11 test comes first, so a seed divisible by both 11 and 13, such as 143, gives
    // "request".
    const char* status = seed % 11 == 0 ? "request" : seed % 13 == 0 ? "created" : "active";
    // The demo user's own lectures are the ones its production list shows
    // (DemoLectureWork.h); these were made by the other makers.
    const std::int64_t maker = kDemoMakerKeys[seed % std::size(kDemoMakerKeys)];
    db.Exec("INSERT INTO lectures (lecture_key, lecture_type, lecture_name, play_seconds, status, lecture_level, "
            "content_key, content_type, manager_name, make_user_key, request_datetime, update_datetime, "
            "order_no, block_order, cl_key) VALUES (?, ?, ?, ?, ?, ?, ?, 'exam', ?, ?, ?, ?, ?, ?, ?)",
            {key ? Value{*key} : Value{nullptr}, std::string(type), name.toStdString(), std::int64_t{seconds},
             std::string(status), std::string(level.code), examKey, std::string(kManagers[seed % 3]), maker,
             requested.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString(),
             requested.addDays(seed % 20).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString(),
             std::int64_t{orderNo}, std::int64_t{level.number}, clKey});
    // Reads back the key the row actually got, which the code and the match below need when no key
    // was passed.
    const std::int64_t lectureKey = AsInt(db.Query("SELECT last_insert_rowid()")[0][0]);
    // The code depends on the key, so it can only be written after the insert.
    db.Exec("UPDATE lectures SET lecture_code = ? WHERE lecture_key = ?",
            {LectureCode(lectureKey).toStdString(), lectureKey});
    // Ties the lecture to its exam at this level, with the level number as the block order.
    db.Exec("INSERT INTO lecture_matches (content_key, content_type, lecture_level, lecture_key, block_order) "
            "VALUES (?, 'exam', ?, ?, ?)",
            {examKey, std::string(level.code), lectureKey, std::int64_t{level.number}});
}

// A fixed page id in registry form, the same for the same lecture and page.
QString PageId(qint32 key, int page) {
    // Key as 8 hex digits and page as 12, upper-cased: key 300, page 2 gives
    // {0000012C-0000-4000-8000-000000000002}.
    return QStringLiteral("{%1-0000-4000-8000-%2}")
        .arg(static_cast<uint>(key), 8, 16, QLatin1Char('0'))
        .arg(page, 12, 16, QLatin1Char('0'))
        .toUpper();
}

// Pages 1 and 2 have their own lines; any later page gets the summary lines, so with kBoardPages
// at 3 the third page is the summary.
QStringList PageLines(const QString& lectureName, int page) {
    switch (page) {
    case 1:
        return {QStringLiteral("문제 읽기: %1").arg(lectureName), QStringLiteral("주어진 조건을 정리합니다."),
                QStringLiteral("구하려는 것이 무엇인지 표시합니다.")};
    case 2:
        return {QStringLiteral("풀이 과정"), QStringLiteral("식을 세우고 차례로 계산합니다."),
                QStringLiteral("중간 결과를 검산합니다.")};
    default:
        return {QStringLiteral("정리"), QStringLiteral("답을 확인하고 비슷한 문제에 적용해 봅니다.")};
    }
}

// Creates the parent folder first; false when the file cannot be opened or fewer bytes than given
// are written. Empty bytes give an empty file and true.
bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One page element per id, in the order given, which is the page order the package folders use.
QByteArray LectureInfoXml(const QStringList& pageIds) {
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("root"));
    w.writeEmptyElement(QStringLiteral("lecture"));
    w.writeAttribute(QStringLiteral("lastdrawno"), QStringLiteral("0"));
    w.writeStartElement(QStringLiteral("pages"));
    for (const QString& id : pageIds) {
        w.writeEmptyElement(QStringLiteral("page"));
        w.writeAttribute(QStringLiteral("id"), id);
        w.writeAttribute(QStringLiteral("frames"), QStringLiteral("0"));
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// The ".png" extension here matches the "bgimg.png" that MakeBoardLecturePackage writes next to
// this file.
QByteArray PageInfoXml(QSize size) {
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("root"));
    w.writeEmptyElement(QStringLiteral("pageinfo"));
    w.writeAttribute(QStringLiteral("width"), QString::number(size.width()));
    w.writeAttribute(QStringLiteral("height"), QString::number(size.height()));
    w.writeEmptyElement(QStringLiteral("lectureimage"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("LectureImage"));
    w.writeAttribute(QStringLiteral("fileext"), QStringLiteral(".png"));
    w.writeEmptyElement(QStringLiteral("resources"));
    w.writeAttribute(QStringLiteral("lastused"), QStringLiteral("0"));
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// Both the page-id list and the page-folder loop of the package run over this many pages.
constexpr int kBoardPages = 3;

} // namespace

std::optional<QByteArray> MakeBoardLecturePackage(const QString& workRoot, qint32 key, const QString& name,
                                                  const QString& archiveName) {
    QDir().mkpath(workRoot);
    // The temporary folder and everything in it, the archive included, are removed when work goes
    // out of scope, so the archive must be read before returning.
    QTemporaryDir work(workRoot + QStringLiteral("/lecture-XXXXXX"));
    if (!work.isValid()) {
        return std::nullopt;
    }
    QStringList ids;
    for (int page = 1; page <= kBoardPages; ++page) {
        ids << PageId(key, page);
    }
    if (!WriteFileBytes(work.filePath(QStringLiteral("lectureinfo.xml")), LectureInfoXml(ids))) {
        return std::nullopt;
    }
    for (int page = 1; page <= kBoardPages; ++page) {
        // Each page folder is named by its page id, the same id lectureinfo.xml lists.
        const QString folder = work.filePath(ids[page - 1]);
        const QByteArray picture =
            DrawLecturePage({key, page, kBoardPages, true, name, PageLines(name, page)});
        if (!WriteFileBytes(folder + QStringLiteral("/pageinfo.xml"), PageInfoXml(kLecturePageSize)) ||
            !WriteFileBytes(folder + QStringLiteral("/bgimg.png"), picture)) {
            return std::nullopt;
        }
        // Every page folder gets the three data files, all empty.
        for (const char* data : {"packet.dat", "action.dat", "sound.dat"}) {
            if (!WriteFileBytes(folder + QLatin1Char('/') + QLatin1String(data), QByteArray())) {
                return std::nullopt;
            }
        }
    }
    QString error;
    // Loaded on the first call and shared by every later one.
    static const TSettings settings = DefaultSettings();
    // The archive holds lectureinfo.xml plus the page folders; it is then read from the work
    // folder under archiveName.
    if (!ZipFiles(work.path(), archiveName, GetLecturePassword(settings), false,
                  QStringList{QStringLiteral("lectureinfo.xml")} + ids, &error)) {
        std::fprintf(stderr, "devserver: packing %s failed: %s\n", qPrintable(archiveName), qPrintable(error));
        return std::nullopt;
    }
    QFile archive(work.filePath(archiveName));
    if (!archive.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return archive.readAll();
}

namespace {

// The pages of a picture lecture, one under the other in one picture.
QByteArray PictureLecture(qint32 key, const QString& name) {
    // The strip is kPages page heights tall; page p is drawn at y = height × (p − 1), so page 2
    // starts one page height down.
    constexpr int kPages = 2;
    QImage strip(kLecturePageSize.width(), kLecturePageSize.height() * kPages, QImage::Format_RGB32);
    strip.fill(Qt::white);
    {
        QPainter painter(&strip);
        for (int page = 1; page <= kPages; ++page) {
            QImage image;
            image.loadFromData(DrawLecturePage({key, page, kPages, false, name, PageLines(name, page)}), "PNG");
            painter.drawImage(0, kLecturePageSize.height() * (page - 1), image);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    strip.save(&buffer, "PNG");
    return png;
}

} // namespace

// All inserts and the final mark share one transaction, so the mark is only present with the
// lectures it stands for. Only exams with a demo problem and at least one positive lecture slot
// are read.
void SeedDemoLectures(Database& db) {
    db.Transaction([&] {
        if (!db.Query("SELECT 1 FROM seed_marks WHERE name = 'demo-lectures'").empty()) {
            return;
        }
        const QDateTime now = Clock::Now();
        const auto exams = db.Query(
            "SELECT exam_key, exam_name, cl_key, base_lecture, hint_lecture, detail_lecture FROM exams "
            "WHERE demo_problem <> '' AND (base_lecture > 0 OR hint_lecture > 0 OR detail_lecture > 0) "
            "ORDER BY exam_key");
        // The base lectures first: their keys are the ones the exams name.
        for (const Row& exam : exams) {
            // The named key is also the seed, so a base lecture's type is TypeFor of its own key.
            if (const qint64 base = AsInt(exam[3]); base > 0) {
                InsertLecture(db, base, AsInt(exam[0]), QString::fromStdString(AsText(exam[1])), AsInt(exam[2]),
                              kBase, 1, base, now);
            }
        }
        for (const Row& exam : exams) {
            const QString name = QString::fromStdString(AsText(exam[1]));
            // Hint count comes from hint_lecture, detail count from detail_lecture. Seed is
            // examKey + level number + i: exam 120, first hint gives 130, 130 % 6 = 4 an image,
            // and 130 % 13 = 0 status "created".
            for (const auto& [level, count] : {std::pair{kHint, AsInt(exam[4])}, std::pair{kDetail, AsInt(exam[5])}}) {
                for (int i = 0; i < count; ++i) {
                    InsertLecture(db, std::nullopt, AsInt(exam[0]), name, AsInt(exam[2]), level, i + 1,
                                  AsInt(exam[0]) + level.number + i, now);
                }
            }
        }
        db.Exec("INSERT INTO seed_marks (name) VALUES ('demo-lectures')");
    });
}

// The first four parts must be exactly websvr, contents, common, lecture; a shorter path is
// rejected, while the four parts alone are accepted.
bool IsLectureFilePath(const fs::path& relative) {
    auto part = relative.begin();
    for (const char* expected : {"websvr", "contents", "common", "lecture"}) {
        if (part == relative.end() || part->string() != expected) {
            return false;
        }
        ++part;
    }
    return true;
}

std::optional<QByteArray> MakeLectureFile(const ServerContext& context, const fs::path& relative) {
    if (!IsLectureFilePath(relative)) {
        return std::nullopt;
    }
    const QString fileName = QString::fromStdString(relative.filename().string());
    const QString folder = QString::fromStdString(relative.parent_path().string());
    // Key of 1 to 10 digits without a leading zero, content type exam or concept, extension ryx or
    // png. Ten digits can exceed int32, which is checked below.
    static const QRegularExpression pattern(QStringLiteral("^([1-9][0-9]{0,9})-(exam|concept)\\.(ryx|png)$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    bool ok = false;
    // ok stays false without a match, so an unmatched name is rejected.
    const qint64 key = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
    // The file must sit in its key's own folder: "42-exam.ryx" only under websvr/contents/common/
    // followed by LectureFolderPath(42).
    if (!ok || key > INT32_MAX ||
        folder != QStringLiteral("websvr/contents/common/") + LectureFolderPath(static_cast<qint32>(key))) {
        return std::nullopt;
    }
    // A requested lecture has not been made yet: it has no file. A lecture
    // whose file was uploaded has that file only.
    const auto rows =
        context.db.Query("SELECT lecture_type, lecture_name FROM lectures WHERE lecture_key = ? "
                         "AND content_type = ? AND status <> 'request' AND file_name = ''",
                         {key, match.captured(2).toStdString()});
    if (rows.empty()) {
        return std::nullopt;
    }
    const std::string type = AsText(rows[0][0]);
    const QString name = QString::fromStdString(AsText(rows[0][1]));
    // Other types, such as "e-mp4", fall through to nullopt, and so does an extension that does
    // not fit the type, such as png for a board lecture.
    const bool board = type == "e-ryx" || type == "c-ryx";
    const bool picture = type == "e-img" || type == "c-img";
    // Built under the data folder's "work" subfolder, with the requested file name as the archive
    // name.
    if (match.captured(3) == QLatin1String("ryx") && board) {
        return MakeBoardLecturePackage(QString::fromStdString(context.dataDir) + QStringLiteral("/work"),
                                       static_cast<qint32>(key), name, fileName);
    }
    if (match.captured(3) == QLatin1String("png") && picture) {
        return PictureLecture(static_cast<qint32>(key), name);
    }
    return std::nullopt;
}

} // namespace devserver
