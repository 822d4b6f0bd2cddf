/*
 * Makes demo content files the first time they are asked for and writes them into the file area.
 * MakeDemoFile turns a relative path into a request, reserves that path in one process-wide set of
 * paths being made, and sends the request to the exam, passage, concept or lecture maker. Each
 * maker reads the database and either draws a picture or packs a ZIP archive through PackFiles.
 * Store then writes the result by replacing the file in one step. StoreUploadedFile reserves the
 * same kind of path id, so an upload and a make of one path never run at once.
 */
#include "DemoFiles.h"

#include "Concepts.h"
#include "Content.h"
#include "DemoLectures.h"
#include "DemoPictures.h"
#include "platform/SafeFile.h"
#include "platform/Settings.h"
#include "routes/Uploads.h"
#include "store/Packages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>

namespace devserver {

namespace {

namespace fs = std::filesystem;

// One file is made by one thread at a time; a second request for the same
// file waits for the first and then finds it.
class FilesInProgress {
public:
    // False when another thread made the file meanwhile.
    bool Begin(const std::string& path, const fs::path& target) {
        // Waits while any thread holds this path. The file check comes after the wait, under the
        // lock, so a thread that waited finds the file the first thread wrote and returns false
        // instead of making it again.
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_busy.count(path) == 0; });
        std::error_code ec;
        if (fs::is_regular_file(target, ec)) {
            return false;
        }
        // From here the caller owns the path and must call End, or every later Begin or Hold on it
        // waits forever.
        m_busy.insert(path);
        return true;
    }
    // Waits until no thread makes the file, then keeps others from making it
    // until End.
    void Hold(const std::string& path) {
        std::unique_lock lock(m_mutex);
        // Unlike Begin, this does not look for an existing file, because an upload replaces
        // whatever is there.
        m_done.wait(lock, [&] { return m_busy.count(path) == 0; });
        m_busy.insert(path);
    }
    void End(const std::string& path) {
        {
            std::lock_guard lock(m_mutex);
            m_busy.erase(path);
        }
        // Waiters for different paths share this one condition variable, so all of them are woken
        // and each rechecks its own path. notify_one could wake a waiter for another path, which
        // would sleep again.
        m_done.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::set<std::string> m_busy;
};

FilesInProgress& InProgress() {
    // Constructed once on first use. MakeDemoFile and StoreUploadedFile share it, which is what
    // keeps making and uploading of one path apart.
    static FilesInProgress files;
    return files;
}

struct Request {
    std::string contentType; // "exam", "examtext" or "concept"
    qint32 key = 0;
    std::string folder; // below websvr/contents/common
    std::string fileName;
};

// The content item and file the path names, when it is one of the file
// area's content folders in its exact bucket form.
std::optional<Request> ParsePath(const fs::path& relative) {
    std::vector<std::string> parts;
    for (const fs::path& part : relative) {
        parts.push_back(part.string());
    }
    // Six parts are the minimum: the three fixed names, the content type, at least one more folder
    // level, and the file name.
    if (parts.size() < 6 || parts[0] != "websvr" || parts[1] != "contents" || parts[2] != "common") {
        return std::nullopt;
    }
    Request r;
    r.contentType = parts[3];
    r.fileName = parts.back();
    // The folder is every part from the content type up to, but not including, the file name. For
    // example, websvr/contents/common/exam/a/b/7-x.png gives the folder "exam/a/b" and the file
    // "7-x.png".
    for (size_t i = 3; i + 1 < parts.size(); ++i) {
        r.folder += (i > 3 ? "/" : "") + parts[i];
    }
    // Takes the leading key: one to ten digits with no leading zero, followed by '-'. Ten digits
    // can go above INT32_MAX, so that bound is checked below.
    const QRegularExpression leadingKey(QStringLiteral("^([1-9][0-9]{0,9})-"));
    const QRegularExpressionMatch match = leadingKey.match(QString::fromStdString(r.fileName));
    bool ok = false;
    const qint64 key = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
    // The folder must be exactly what ContentFolder computes for this key and type, so the same
    // file name placed in any other folder is refused.
    if (!ok || key > INT32_MAX || ContentFolder(key, r.contentType) != r.folder ||
        (r.contentType != "exam" && r.contentType != "examtext" && r.contentType != "concept")) {
        return std::nullopt;
    }
    r.key = static_cast<qint32>(key);
    return r;
}

std::optional<QByteArray> Pack(const ServerContext& context, const QString& archiveName,
                               const QString& password, const QList<std::pair<QString, QByteArray>>& files) {
    // Packages are built in a "work" folder below the server's data directory.
    return PackFiles(QString::fromStdString(context.dataDir) + QStringLiteral("/work"), archiveName, password, files);
}

const TSettings& PackageSettings() {
    static const TSettings settings = DefaultSettings();
    return settings;
}

// This order decides the order of the answer files inside an exam package.
const QStringList kAnswerKinds = {QStringLiteral("obj"), QStringLiteral("sbj"), QStringLiteral("des")};

std::optional<QByteArray> MakeExamFile(const ServerContext& context, const Request& r) {
    // Only exams with a non-empty demo_problem count. That column is selected after kExamColumns,
    // so row.back() reads it.
    const auto rows =
        context.db.Query(std::string("SELECT ") + kExamColumns +
                             ", demo_problem FROM exams WHERE exam_key = ? AND demo_problem <> ''",
                         {std::int64_t{r.key}});
    if (rows.empty()) {
        return std::nullopt;
    }
    const Row& row = rows.front();
    const QJsonObject exam = ExamObject(row);
    const DemoProblem problem = DemoProblem::fromJson(
        QJsonDocument::fromJson(QByteArray::fromStdString(AsText(row.back()))).object());
    // An answer kind exists when its "<kind>_option" is "D" or "Y".
    const auto has = [&exam](const QString& kind) {
        const QString option = exam.value(kind + QStringLiteral("_option")).toString();
        return option == QLatin1String("D") || option == QLatin1String("Y");
    };
    const QString name = QString::fromStdString(r.fileName);
    const QString key = QString::number(r.key);

    // Group 1 picks card or zoom, and group 2 picks the answer kind.
    const QRegularExpression picture(QStringLiteral("^[0-9]+-exam(card|zoom)-(obj|sbj|des)\\.png$"));
    const QRegularExpressionMatch match = picture.match(name);
    if (match.hasMatch()) {
        // A picture for a kind the exam lacks is never made, and the caller gets false.
        if (!has(match.captured(2))) {
            return std::nullopt;
        }
        ExamPicture content{r.key, match.captured(2), exam.value(QLatin1String("exam_name")).toString(),
                            exam.value(QLatin1String("difficulty")).toString(), problem};
        return DrawExamPicture(content, match.captured(1) == QLatin1String("zoom"));
    }

    // The problem lines, one empty line, then the choices.
    const QStringList text = problem.lines + QStringList{QString()} + problem.choices;
    // The package holds "<key>.dat" first, then three documents per present kind, plus an
    // "objective" document for obj. For an exam with obj and des that is 1 + 4 + 3 = 8 files. The
    // answer document holds only the short-answer line.
    if (name == key + QStringLiteral("-exam.zip")) {
        QList<std::pair<QString, QByteArray>> files{
            {key + QStringLiteral(".dat"), QJsonDocument(exam).toJson(QJsonDocument::Compact) + "\r\n"}};
        for (const QString& kind : kAnswerKinds) {
            if (!has(kind)) {
                continue;
            }
            QStringList parts{QStringLiteral("exam"), QStringLiteral("answer"), QStringLiteral("explain")};
            if (kind == QLatin1String("obj")) {
                parts << QStringLiteral("objective");
            }
            for (const QString& part : parts) {
                const QStringList lines = part == QLatin1String("answer")
                                              ? QStringList{QStringLiteral("정답: ") + problem.shortAnswer}
                                              : text;
                files.append({kind + QLatin1Char('-') + part + QStringLiteral(".hwp"),
                              DemoDocument(QStringLiteral("%1 %2 %3 %4")
                                           .arg(key, kind, part, exam.value("exam_name").toString()),
                                       lines)});
            }
        }
        // GetPackagePassword gets false here and true for the print package.
        return Pack(context, name, GetPackagePassword(PackageSettings(), QStringLiteral("exam"), false),
                    files);
    }
    if (name == key + QStringLiteral("-print.zip")) {
        return Pack(
            context, name, GetPackagePassword(PackageSettings(), QStringLiteral("exam"), true),
            {{key + QStringLiteral("-print.hwp"),
              DemoDocument(QStringLiteral("%1 인쇄용 %2").arg(key, exam.value("exam_name").toString()), text)}});
    }
    return std::nullopt;
}

std::optional<QByteArray> MakePassageFile(const ServerContext& context, const Request& r) {
    // Only passages with a non-empty demo_text count. demo_text is read as a JSON array of
    // strings; text that is not an array gives no paragraphs.
    const auto rows = context.db.Query("SELECT examtext_key, cl_key, exam_key, demo_text FROM passages WHERE "
                                       "examtext_key = ? AND demo_text <> ''",
                                       {std::int64_t{r.key}});
    if (rows.empty()) {
        return std::nullopt;
    }
    QStringList paragraphs;
    for (const QJsonValue& v :
         QJsonDocument::fromJson(QByteArray::fromStdString(AsText(rows[0][3]))).array()) {
        paragraphs << v.toString();
    }
    const QString name = QString::fromStdString(r.fileName);
    const QString key = QString::number(r.key);

    const QRegularExpression picture(QStringLiteral("^[0-9]+-(card|zoom|web)-text\\.png$"));
    const QRegularExpressionMatch match = picture.match(name);
    if (match.hasMatch()) {
        // Group 1 (card, zoom or web) is handed on as the picture's style.
        return DrawPassagePicture(r.key, paragraphs, match.captured(1));
    }
    if (name == key + QStringLiteral("-text.zip")) {
        // The cl_key and exam_key values come from the passage's own row.
        const QJsonObject description{{"examtext_key", r.key},
                                      {"examtext_local", QStringLiteral("examtext")},
                                      {"cl_key", static_cast<qint64>(AsInt(rows[0][1]))},
                                      {"exam_key", static_cast<qint64>(AsInt(rows[0][2]))}};
        return Pack(context, name, GetPackagePassword(PackageSettings(), QStringLiteral("examtext"), false),
                    {{key + QStringLiteral(".dat"),
                      QJsonDocument(description).toJson(QJsonDocument::Compact) + "\r\n"},
                     {QStringLiteral("text.hwp"), DemoDocument(QStringLiteral("지문 %1").arg(key), paragraphs)}});
    }
    if (name == key + QStringLiteral("-print.zip")) {
        return Pack(context, name, GetPackagePassword(PackageSettings(), QStringLiteral("examtext"), true),
                    {{QStringLiteral("text-print.hwp"),
                      DemoDocument(QStringLiteral("지문 %1 인쇄용").arg(key), paragraphs)}});
    }
    return std::nullopt;
}

// The demo concepts' packages and page pictures, drawn with what the
// concept is now.
std::optional<QByteArray> MakeConceptFile(const ServerContext& context, const Request& r) {
    // The demo flag is checked first. FindConcept then supplies the concept as it is now, so
    // renames show up in newly made files.
    const std::optional<QJsonObject> concept_ =
        context.db.Query("SELECT 1 FROM concepts WHERE concept_key = ? AND demo <> 0", {std::int64_t{r.key}}).empty()
            ? std::nullopt
            : FindConcept(context.db, r.key);
    if (!concept_) {
        return std::nullopt;
    }
    const QString name = QString::fromStdString(r.fileName);
    const QString key = QString::number(r.key);
    const QString title = concept_->value(QLatin1String("concept_name")).toString();
    // image_cnt limits the page numbers. A larger page falls through to the package names and ends
    // in nullopt.
    const int pages = static_cast<int>(concept_->value(QLatin1String("image_cnt")).toInteger());
    if (name.startsWith(key + QLatin1Char('-'))) {
        QString kind;
        // ConceptPictureOfSuffix reads what follows "<key>-" and sets kind.
        const std::optional<int> page = ConceptPictureOfSuffix(name.mid(key.size() + 1), &kind);
        if (page && *page <= pages) {
            return DrawConceptPicture({r.key, title, *page, pages, kind == QLatin1String("print")});
        }
    }
    if (name == key + QStringLiteral("-concept.zip")) {
        return Pack(context, name, GetPackagePassword(PackageSettings(), QStringLiteral("concept"), false),
                    {{key + QStringLiteral(".dat"), DemoConceptDescription(*concept_)},
                     {QStringLiteral("concept.hwp"), DemoDocument(QStringLiteral("개념 %1 %2").arg(key, title),
                                                              DemoConceptText(title))}});
    }
    if (name == key + QStringLiteral("-print.zip")) {
        return Pack(context, name, GetPackagePassword(PackageSettings(), QStringLiteral("concept"), true),
                    {{QStringLiteral("concept-print.hwp"),
                      DemoDocument(QStringLiteral("개념 %1 %2 인쇄용").arg(key, title), DemoConceptText(title))}});
    }
    return std::nullopt;
}

// Made files can be made again, so they are replaced in one step but not
// forced to disk first.
bool Store(const ServerContext& context, const Request& r, const QByteArray& content) {
    const QString path =
        QString::fromStdString(context.filesDir + "/websvr/contents/common/" + r.folder + "/" + r.fileName);
    // Creates any missing parent folders before the write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    TReplacingFile file(path);
    // Each step runs only if the previous one succeeded; a failure at any step returns false.
    return file.open() && file.write(content.constData(), content.size()) && file.commit();
}

} // namespace

bool MakeDemoFile(const ServerContext& context, const fs::path& relative) {
    std::optional<Request> request = ParsePath(relative);
    // A lecture path is tried only when ParsePath refused the path. Its request keeps key 0 and
    // gets a folder relative to websvr/contents/common, which Store needs.
    const bool lecture = !request && IsLectureFilePath(relative);
    if (lecture) {
        request = Request{"lecture", 0, relative.parent_path().lexically_relative("websvr/contents/common").string(),
                          relative.filename().string()};
    }
    if (!request) {
        return false;
    }
    const fs::path target = fs::path(context.filesDir) / relative;
    const std::string id = relative.string();
    // False from Begin means the file exists by now, made earlier or by another thread, so the
    // answer is true with nothing made.
    if (!InProgress().Begin(id, target)) {
        return true;
    }
    bool made = false;
    // The catch makes sure End below still runs. If an exception skipped End, the path would stay
    // reserved and block every later request for it.
    try {
        // Anything that is not lecture, exam or concept is examtext, since ParsePath allows only
        // those three types.
        const std::optional<QByteArray> content = lecture                               ? MakeLectureFile(context, relative)
                                                  : request->contentType == "exam"       ? MakeExamFile(context, *request)
                                                  : request->contentType == "concept" ? MakeConceptFile(context, *request)
                                                                                      : MakePassageFile(context, *request);
        // Unknown keys and names give no content and return false with no log line; only a failed
        // store or an exception is logged.
        made = content && Store(context, *request, *content);
        if (content && !made) {
            std::fprintf(stderr, "devserver: storing %s failed\n", id.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "devserver: making %s failed: %s\n", id.c_str(), e.what());
    }
    InProgress().End(id);
    return made;
}

std::optional<QByteArray> PackFiles(const QString& workRoot, const QString& archiveName, const QString& password,
                                    const QList<std::pair<QString, QByteArray>>& files) {
    QDir().mkpath(workRoot);
    // QTemporaryDir fills in the XXXXXX and deletes the folder when work goes out of scope, on the
    // early returns as well.
    QTemporaryDir work(workRoot + QStringLiteral("/package-XXXXXX"));
    if (!work.isValid()) {
        return std::nullopt;
    }
    QStringList names;
    for (const auto& [name, content] : files) {
        QFile file(work.filePath(name));
        // A short write counts as failure, the same as a failed open.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            return std::nullopt;
        }
        names << name;
    }
    QString error;
    // ZipFiles writes archiveName into the work folder, and it is read back from there below.
    if (!ZipFiles(work.path(), archiveName, password, false, names, &error)) {
        std::fprintf(stderr, "devserver: packing %s failed: %s\n", qPrintable(archiveName), qPrintable(error));
        return std::nullopt;
    }
    QFile archive(work.filePath(archiveName));
    if (!archive.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return archive.readAll();
}

QByteArray DemoDocument(const QString& title, const QStringList& lines) {
    // Lines are ended with CRLF, the last one included, and the whole text is encoded as UTF-8.
    return (QStringLiteral("Numira 데모 문서\r\n%1\r\n\r\n").arg(title) + lines.join(QStringLiteral("\r\n")) +
            QStringLiteral("\r\n"))
        .toUtf8();
}

QStringList DemoConceptText(const QString& name) {
    return {QStringLiteral("%1 설명").arg(name), QStringLiteral("정의, 성질, 예제와 풀이")};
}

QByteArray DemoConceptDescription(const QJsonObject& concept_) {
    // A copy of the concept object with concept_local added; the caller's object is not changed.
    QJsonObject description = concept_;
    description.insert(QStringLiteral("concept_local"), QStringLiteral("concept"));
    return QJsonDocument(description).toJson(QJsonDocument::Compact) + "\r\n";
}

bool StoreUploadedFile(const ServerContext& context, const std::string& folder, const std::string& fileName,
                       const std::string& content, std::string* error) {
    // This id must equal relative.string() as MakeDemoFile builds it, or an upload and a make of
    // the same file would not wait for each other.
    const std::string id = (fs::path("websvr/contents/common") / folder / fileName).string();
    // Waits for any make of this path to finish, then blocks new ones until End. A request
    // arriving in the meantime then finds the uploaded file in Begin and does not overwrite it.
    InProgress().Hold(id);
    const bool stored = StoreContentFile(context, folder, fileName, content, error);
    InProgress().End(id);
    return stored;
}

} // namespace devserver
