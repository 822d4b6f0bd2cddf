#include "Connections.h"
#include "Replies.h"
#include "platform/SafeFile.h"
#include "routes/Uploads.h"

#include <QJsonDocument>
#include <algorithm>
#include <cstdio>

namespace devserver {

const UploadPart* UploadForm::part(const std::string& name) const {
    for (const UploadPart& p : parts) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

std::vector<const UploadPart*> UploadForm::files(const std::string& name) const {
    std::vector<const UploadPart*> found;
    for (const UploadPart& p : parts) {
        if (p.name == name && !p.filename.empty()) {
            found.push_back(&p);
        }
    }
    return found;
}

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

void RegisterUpload(httplib::Server& server, const std::string& path, UploadHandler handler) {
    MarkUploadAddress(server, path);
    server.Post(path, [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res,
                                                     const httplib::ContentReader& reader) {
        // A length above the limit was refused before this; a chunked body is
        // counted as it comes.
        UploadBudget budget;
        const auto fits = [&budget](size_t size) { return budget.Take(size); };
        if (!req.is_multipart_form_data()) {
            // Read and dropped, so that the connection stays in step.
            if (!reader([&fits](const char*, size_t size) { return fits(size); })) {
                RefuseBody(res, budget.exceeded() ? BodyRefusal::TooLarge : BodyRefusal::Incomplete, budget.limit());
                return;
            }
            ReplyFail(res, QStringLiteral("파일 업로드 요청이 아닙니다."));
            return;
        }
        UploadForm form;
        const bool complete = reader(
            [&](const httplib::MultipartFormData& header) {
                form.parts.push_back({header.name, header.filename, header.content_type, {}});
                return fits(header.name.size() + header.filename.size() + header.content_type.size());
            },
            [&](const char* data, size_t size) {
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
    if (key < 1 || key > INT32_MAX) {
        return {};
    }
    char buffer[96];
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
    if (contentType == "examtext") {
        std::snprintf(buffer, sizeof(buffer), "examtext/d4-%02lld/d2-%02lld/etk-%lld", key / 10000,
                      (key % 10000) / 100, key);
        return buffer;
    }
    return {};
}

bool StoreContentFile(const ServerContext& context, const std::string& folder, const std::string& fileName,
                      const std::string& content, std::string* error) {
    const auto fail = [error](const std::string& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    const auto hasControl = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
    };
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos ||
        fileName.find('\\') != std::string::npos || hasControl(fileName)) {
        return fail("not a plain file name: " + fileName);
    }
    const std::filesystem::path relative(folder);
    if (folder.empty() || relative.is_absolute() || hasControl(folder)) {
        return fail("not a relative folder: " + folder);
    }
    for (const auto& part : relative) {
        if (part == "." || part == "..") {
            return fail("not a plain folder: " + folder);
        }
    }
    const std::string path = context.filesDir + "/websvr/contents/common/" + folder + "/" + fileName;
    QString why;
    if (!WriteFileAtomically(QString::fromStdString(path), QByteArray::fromStdString(content), &why)) {
        return fail(why.toStdString());
    }
    return true;
}

void RegisterUploadRoutes(httplib::Server&, ServerContext&) {
    // Each screen registers its own upload addresses with RegisterUpload.
}

} // namespace devserver
