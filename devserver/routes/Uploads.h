#pragma once

#include "routes/Routes.h"

#include <QJsonObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

// One part of a multipart/form-data request.
struct UploadPart {
    std::string name;
    std::string filename; // empty for a text part
    std::string contentType;
    std::string content;
};

// The parts of one upload, in the order they came.
struct UploadForm {
    std::vector<UploadPart> parts;

    // The first part of that name, or null.
    const UploadPart* part(const std::string& name) const;
    // Every file part of that name, in order.
    std::vector<const UploadPart*> files(const std::string& name) const;
    // The part read as a JSON object (UTF-8); nullopt when it is missing or
    // not an object.
    std::optional<QJsonObject> json(const std::string& name) const;
};

using UploadHandler = std::function<void(const httplib::Request&, const UploadForm&, httplib::Response&)>;

// Serves multipart/form-data POSTs of the path: the parts are read in order
// and handed to the handler. The address gets the upload limits of its
// server (Connections.h); a larger body, or one cut short, is refused
// (RefuseBody). A body that is not multipart gets a failure reply, and no
// exception escapes the handler.
void RegisterUpload(httplib::Server& server, const std::string& path, UploadHandler handler);

// The folder of a content item below "/websvr/contents/common/", by the
// same bucket addressing as the program ("exam/d6-001/d4-23/d2-45/ek-1234567",
// "examtext/d4-123/d2-45/etk-1234567", "concept/...", "lecture/.../lk-42").
// Empty for an unknown content type or a key below 1.
std::string ContentFolder(qint64 key, const std::string& contentType);

// Writes content as <filesDir>/websvr/contents/common/<folder>/<fileName>,
// replacing the file in one step (a reader never sees half of it). The
// folder must be relative without "." or ".." parts, and the name a plain
// file name.
bool StoreContentFile(const ServerContext& context, const std::string& folder, const std::string& fileName,
                      const std::string& content, std::string* error = nullptr);

// ---- content uploads -----------------------------------------------------
//
// What the uploads of content items (passages, exams, concepts) share: a
// JSON description in a text part, and files named "<key>-<suffix>" that are
// stored in the item's folder of the file area under the item's server key.

// The description part read as a JSON object; otherwise the request is
// answered with a failure and nothing is returned.
std::optional<QJsonObject> RequireUploadDescription(const UploadForm& form, const char* field,
                                                    httplib::Response& res);

// An integer member of a description (a number or a text of digits);
// nullopt when it is missing, and problem is set when it is there but not an
// integer.
std::optional<qint64> IntMember(const QJsonObject& object, const char* name, QString& problem);

// The description's text member, or fallback when it has none; problem is
// set for a text with control characters.
QString TextMember(const QJsonObject& description, const char* name, const QString& fallback, QString& problem);

// The most bytes a picture may take decoded, at 32 bits a pixel: the limit
// the program's picture readers apply (Qt's image reader allocates at most
// 128 MB by default), so that no picture is served that every client would
// refuse or have to hold in memory.
inline constexpr qint64 kMaxPictureBytes = qint64{128} << 20;

// The width and height in the header of a PNG file (the IHDR chunk), read
// without decoding anything; nullopt when the content is no PNG or its
// header is cut short.
std::optional<std::pair<quint32, quint32>> PngHeaderSize(const std::string& content);

// Why an uploaded file is refused as a picture too large to decode (in
// Korean, naming the file), or empty when it is none: a PNG whose header
// promises more pixels than kMaxPictureBytes holds.
QString PictureTooLarge(const QString& fileName, const std::string& content);

// One uploaded file: the name it gets after the item's server key and a
// hyphen, and its content.
struct NamedFile {
    QString suffix;
    const std::string* content;
};

// The key the first file is named after ("<key>-..."), or 0. A description
// the editor wrote may leave the item's key out; its files always carry it.
qint64 KeyOfFiles(const std::vector<const UploadPart*>& parts);

// The uploaded files, checked: each named "<key>-<suffix>" with a suffix that
// knownSuffix accepts, all with the same key, which is expectedKey when that
// is above 0, and none a picture too large to decode (PictureTooLarge).
// problem is set when one does not fit.
std::vector<NamedFile> CheckFiles(const std::vector<const UploadPart*>& parts,
                                  const std::function<bool(const QString& suffix)>& knownSuffix,
                                  qint64 expectedKey, QString& problem);

// Writes the files into the item's folder of the file area, named after key
// (whatever key they were uploaded under); throws when one cannot be written,
// so that the caller's transaction is undone.
void StoreFiles(const ServerContext& context, qint64 key, const std::string& contentType,
                const std::vector<NamedFile>& files);

// One more than the single number sql selects, and at least first.
qint64 NextKey(Database& db, const char* sql, qint64 first);

// The request's path as a path relative to the file area's root, or nullopt
// when it is not a plain path: "." or ".." parts, empty parts, backslashes,
// or encoded separators and NUL bytes in the raw target.
std::optional<std::filesystem::path> SafeRelativePath(const httplib::Request& req);

// Both paths absolute and normalised.
bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

} // namespace devserver
