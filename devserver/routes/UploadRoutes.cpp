/*
 * Receives multipart uploads and writes their files into the content file area. RegisterUpload
 * reads a request's parts into an UploadForm under a byte budget and passes the form to a route's
 * handler. The other functions are helpers a content upload can use: reading the JSON description
 * (RequireUploadDescription, IntMember, TextMember), checking the file parts (CheckFiles, which
 * measures PNG pictures with PngHeaderSize and PictureTooLarge) and writing them with StoreFiles
 * into the folder ContentFolder derives from the key. NamedFile entries point into the form's
 * parts, so the form must outlive them. NextKey gives a new item key from a query for the highest
 * one.
 */
#include "Connections.h"
#include "DemoFiles.h"
#include "Replies.h"
#include "RouteHelpers.h"
#include "platform/SafeFile.h"
#include "routes/Uploads.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace devserver {

// A linear search in arrival order, so a repeated name yields only its first part.
const UploadPart* UploadForm::part(const std::string& name) const {
    for (const UploadPart& p : parts) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

// Parts with an empty filename are text parts and are skipped, so a text field that shares the
// name never shows up as a file.
std::vector<const UploadPart*> UploadForm::files(const std::string& name) const {
    std::vector<const UploadPart*> found;
    for (const UploadPart& p : parts) {
        if (p.name == name && !p.filename.empty()) {
            found.push_back(&p);
        }
    }
    return found;
}

// A missing part, a parse error and valid JSON whose top level is an array or a scalar all give
// nullopt alike.
std::optional<QJsonObject> UploadForm::json(const std::string& name) const {
    const UploadPart* p = part(name);
    if (!p) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(p->content), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

// The address is marked for the upload limits before the route is added. The content-reader form
// of Post lets the body be read part by part here instead of being buffered whole first.
void RegisterUpload(httplib::Server& server, const std::string& path, UploadHandler handler) {
    MarkUploadAddress(server, path);
    server.Post(path, [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res,
                                                     const httplib::ContentReader& reader) {
        // A length above the limit was refused before this; a chunked body is
        // counted as it comes.
        UploadBudget budget;
        // Every chunk is charged to the budget. Once Take returns false, the reader callback
        // returns false, which stops the read.
        const auto fits = [&budget](size_t size) { return budget.Take(size); };
        if (!req.is_multipart_form_data()) {
            // Read and dropped, so that the connection stays in step.
            if (!reader([&fits](const char*, size_t size) { return fits(size); })) {
                // A failed read is reported as too large only when the budget ran out; otherwise
                // the body ended early.
                RefuseBody(res, budget.exceeded() ? BodyRefusal::TooLarge : BodyRefusal::Incomplete, budget.limit());
                return;
            }
            ReplyFail(res, QStringLiteral("파일 업로드 요청이 아닙니다."));
            return;
        }
        UploadForm form;
        const bool complete = reader(
            [&](const httplib::MultipartFormData& header) {
                // Each header opens a new part with empty content. The header's own strings are
                // charged to the budget too, so many tiny parts still count against it.
                form.parts.push_back({header.name, header.filename, header.content_type, {}});
                return fits(header.name.size() + header.filename.size() + header.content_type.size());
            },
            [&](const char* data, size_t size) {
                // Data before any header has no part to go to, so it aborts the read, as does data
                // past the budget.
                if (form.parts.empty() || !fits(size)) {
                    return false;
                }
                form.parts.back().content.append(data, size);
                return true;
            });
        if (!complete) {
            RefuseBody(res, budget.exceeded() ? BodyRefusal::TooLarge : BodyRefusal::Incomplete, budget.limit());
            return;
        }
        // Any std::exception from the handler, such as the runtime_error StoreFiles throws, is
        // logged to stderr and answered with a failure reply of status ERROR, so it does not reach
        // the server.
        try {
            handler(req, form, res);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "devserver: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(),
                         e.what());
            ReplyFail(res, QStringLiteral("서버 내부 오류: %1").arg(QString::fromUtf8(e.what())), "ERROR");
        }
    });
}

std::string ContentFolder(qint64 key, const std::string& contentType) {
    // Keys outside 1..INT32_MAX give an empty folder. The bound also keeps the formatted path well
    // inside the 96-byte buffer.
    if (key < 1 || key > INT32_MAX) {
        return {};
    }
    char buffer[96];
    // Buckets the key by millions, then ten-thousands, then hundreds: key 1234567 as an exam gives
    // exam/d6-001/d4-23/d2-45/ek-1234567.
    const auto bucketed = [&](const char* kind, const char* prefix) {
        std::snprintf(buffer, sizeof(buffer), "%s/d6-%03lld/d4-%02lld/d2-%02lld/%s-%lld", kind, key / 1000000,
                      (key % 1000000) / 10000, (key % 10000) / 100, prefix, key);
        return std::string(buffer);
    };
    if (contentType == "exam") {
        return bucketed("exam", "ek");
    }
    if (contentType == "concept") {
        return bucketed("concept", "ck");
    }
    if (contentType == "lecture") {
        return bucketed("lecture", "lk");
    }
    // Only two levels: key 1234567 gives examtext/d4-123/d2-45/etk-1234567, and the first level is
    // not held to two digits.
    if (contentType == "examtext") {
        std::snprintf(buffer, sizeof(buffer), "examtext/d4-%02lld/d2-%02lld/etk-%lld", key / 10000,
                      (key % 10000) / 100, key);
        return buffer;
    }
    return {};
}

bool StoreContentFile(const ServerContext& context, const std::string& folder, const std::string& fileName,
                      const std::string& content, std::string* error) {
    // The reason is written only when error is non-null; every refusal returns false.
    const auto fail = [error](const std::string& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    const auto hasControl = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
    };
    // The name must be a single path component, with no separator of either kind, no dot names and
    // no control characters.
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos ||
        fileName.find('\\') != std::string::npos || hasControl(fileName)) {
        return fail("not a plain file name: " + fileName);
    }
    const std::filesystem::path relative(folder);
    if (folder.empty() || relative.is_absolute() || hasControl(folder)) {
        return fail("not a relative folder: " + folder);
    }
    // Each component is checked, so a folder such as exam/../x is refused before any path is
    // built.
    for (const auto& part : relative) {
        if (part == "." || part == "..") {
            return fail("not a plain folder: " + folder);
        }
    }
    // Folder and name are joined with plain slashes below filesDir, and only after the checks
    // above.
    const std::string path = context.filesDir + "/websvr/contents/common/" + folder + "/" + fileName;
    QString why;
    if (!WriteFileAtomically(QString::fromStdString(path), QByteArray::fromStdString(content), &why)) {
        return fail(why.toStdString());
    }
    return true;
}

std::optional<QJsonObject> RequireUploadDescription(const UploadForm& form, const char* field,
                                                    httplib::Response& res) {
    // When nullopt comes back, the failure reply has already been written, so the caller only has
    // to return.
    std::optional<QJsonObject> description = form.json(field);
    if (!description) {
        ReplyFail(res, QStringLiteral("설명(%1)이 없거나 JSON 객체가 아닙니다.").arg(QLatin1String(field)));
    }
    return description;
}

std::optional<qint64> IntMember(const QJsonObject& object, const char* name, QString& problem) {
    const QJsonValue value = object.value(QLatin1String(name));
    // An absent or null member is not a problem: the result is nullopt and problem stays
    // untouched.
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    // A whole number such as 42 passes. A fraction such as 3.5 never equals an integer, so it
    // falls through and, not being a string, gets the not-a-number problem.
    if (value.isDouble() && value.toDouble() == static_cast<double>(value.toInteger())) {
        return value.toInteger();
    }
    bool ok = false;
    // A string must convert as a whole: "12a" or an empty text leaves ok false.
    const qint64 number = value.isString() ? value.toString().toLongLong(&ok) : 0;
    if (!ok) {
        problem = QStringLiteral("%1 값이 숫자가 아닙니다.").arg(QLatin1String(name));
        return std::nullopt;
    }
    return number;
}

QString TextMember(const QJsonObject& description, const char* name, const QString& fallback, QString& problem) {
    const QJsonValue value = description.value(QLatin1String(name));
    // A missing member and any non-string value, such as a number or null, give fallback with no
    // problem set.
    if (!value.isString()) {
        return fallback;
    }
    const QString text = value.toString();
    // The problem is set but the text is still returned, so the caller has to check problem rather
    // than the result.
    if (HasControlCharacters(text)) {
        problem = QStringLiteral("%1 값에 쓸 수 없는 문자가 있습니다.").arg(QLatin1String(name));
    }
    return text;
}

std::optional<std::pair<quint32, quint32>> PngHeaderSize(const std::string& content) {
    // The signature, then the first chunk: its length (13), "IHDR", the
    // width and the height, both big-endian.
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    // At least 24 bytes are needed: signature (8), chunk length (4), IHDR (4), width (4) and
    // height (4). The length field at offset 8 is not checked.
    if (content.size() < 24 || content.compare(0, 8, kSignature) != 0 ||
        content.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    // Reads four bytes big-endian: the bytes 00 00 01 00 give 256.
    const auto number = [&content](size_t at) {
        quint32 value = 0;
        for (size_t i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<unsigned char>(content[at + i]);
        }
        return value;
    };
    return std::pair{number(16), number(20)};
}

QString PictureTooLarge(const QString& fileName, const std::string& content) {
    const std::optional<std::pair<quint32, quint32>> size = PngHeaderSize(content);
    // Content that is not a PNG is never refused here; only PNG headers are measured.
    if (!size) {
        return {};
    }
    // Width times height times four bytes, computed in 64 bits, must stay within kMaxPictureBytes
    // (134217728): 8192×4096 reaches exactly the limit and passes, while 8193×4096 is refused.
    const auto [width, height] = *size;
    // Rows of whole 32-bit pixels, as the readers allocate them.
    if (static_cast<quint64>(width) * height * 4 <= static_cast<quint64>(kMaxPictureBytes)) {
        return {};
    }
    // Shifting the limit right by 20 gives it in megabytes, 128.
    return QStringLiteral("그림이 너무 큽니다: %1 (%2×%3 화소, 최대 %4MB)")
        .arg(fileName)
        .arg(width)
        .arg(height)
        .arg(kMaxPictureBytes >> 20);
}

qint64 KeyOfFiles(const std::vector<const UploadPart*>& parts) {
    if (parts.empty()) {
        return 0;
    }
    // Only the first file counts, and only its text before the first hyphen: "1234-a.png" gives
    // 1234, and non-digits there give 0.
    const QString name = QString::fromStdString(parts.front()->filename);
    return name.section(QLatin1Char('-'), 0, 0).toLongLong();
}

std::vector<NamedFile> CheckFiles(const std::vector<const UploadPart*>& parts,
                                  const std::function<bool(const QString& suffix)>& knownSuffix,
                                  qint64 expectedKey, QString& problem) {
    // One to ten digits, a hyphen, then a non-empty suffix. The digits become the key and the rest
    // is offered to knownSuffix.
    static const QRegularExpression kName(QStringLiteral("^([0-9]{1,10})-(.+)$"));
    std::vector<NamedFile> files;
    // With expectedKey 0 or below, the first file sets the key and later files must match it:
    // 42-a.png followed by 43-b.png fails on the second.
    qint64 key = expectedKey;
    for (const UploadPart* part : parts) {
        const QString name = QString::fromStdString(part->filename);
        const QRegularExpressionMatch match = kName.match(name);
        if (!match.hasMatch() || !knownSuffix(match.captured(2))) {
            problem = QStringLiteral("올릴 수 없는 파일 이름입니다: %1").arg(name);
            // Each failure drops the files collected so far. An empty part list also gives an
            // empty result, so only problem tells the two apart.
            return {};
        }
        const qint64 named = match.captured(1).toLongLong();
        if (key > 0 && named != key) {
            problem = QStringLiteral("파일 이름의 번호가 맞지 않습니다: %1").arg(name);
            return {};
        }
        if (const QString tooLarge = PictureTooLarge(name, part->content); !tooLarge.isEmpty()) {
            problem = tooLarge;
            return {};
        }
        key = named;
        // The content is referenced, not copied, so the form must live as long as the result.
        files.push_back({match.captured(2), &part->content});
    }
    return files;
}

void StoreFiles(const ServerContext& context, qint64 key, const std::string& contentType,
                const std::vector<NamedFile>& files) {
    // One folder serves all files and is derived from the key passed in, so files uploaded under
    // another key are renamed to this one.
    const std::string folder = ContentFolder(key, contentType);
    for (const NamedFile& file : files) {
        std::string error;
        // The stored name is the key, a hyphen and the suffix: key 77 with suffix a.png gives
        // 77-a.png.
        const std::string name = std::to_string(key) + "-" + file.suffix.toStdString();
        // Through the demo files' guard: a demo file of the same name being
        // made meanwhile does not land over what was uploaded.
        if (!StoreUploadedFile(context, folder, name, *file.content, &error)) {
            throw std::runtime_error("storing " + name + ": " + error);
        }
    }
}

qint64 NextKey(Database& db, const char* sql, qint64 first) {
    // An empty result counts as highest 0. With first 100: highest 57 gives 100, highest 120 gives
    // 121, and no rows give 100.
    const auto rows = db.Query(sql);
    const qint64 highest = rows.empty() ? 0 : AsInt(rows[0][0]);
    return std::max(highest + 1, first);
}

void RegisterUploadRoutes(httplib::Server&, ServerContext&) {
    // Each screen registers its own upload addresses with RegisterUpload.
}

} // namespace devserver
