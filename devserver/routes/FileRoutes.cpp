#include "routes/Routes.h"
#include "routes/Uploads.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace devserver {

namespace fs = std::filesystem;

namespace {

// The file area's files are read in pieces of this size while they are sent.
constexpr size_t kChunkSize = 256 * 1024;

struct OpenFile {
    int fd = -1;
    std::vector<char> buffer;
    ~OpenFile() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

std::string ContentTypeOf(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".zip") {
        return "application/zip";
    }
    if (ext == ".png") {
        return "image/png";
    }
    if (ext == ".json") {
        return "application/json; charset=utf-8";
    }
    if (ext == ".html" || ext == ".htm") {
        return "text/html; charset=utf-8";
    }
    return "application/octet-stream";
}

void ServeFile(const ServerContext& context, const httplib::Request& req, httplib::Response& res) {
    const std::optional<fs::path> relative = SafeRelativePath(req);
    if (!relative) {
        res.status = 400;
        return;
    }
    std::error_code ec;
    const fs::path root = fs::canonical(context.filesDir, ec);
    if (ec) {
        res.status = 404;
        return;
    }
    // Symbolic links are followed only as far as they stay in the area.
    fs::path real = fs::canonical(root / *relative, ec);
    if (ec && context.makeMissingFile && context.makeMissingFile(*relative)) {
        real = fs::canonical(root / *relative, ec);
    }
    if (ec || !IsInsideFolder(real, root) || !fs::is_regular_file(real, ec)) {
        res.status = 404;
        return;
    }
    auto file = std::make_shared<OpenFile>();
    file->fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (file->fd < 0 || ::fstat(file->fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        res.status = 404;
        return;
    }
    const auto size = static_cast<size_t>(info.st_size);
    res.status = 200;
    if (size == 0) {
        res.set_content(std::string(), ContentTypeOf(real));
        return;
    }
    res.set_content_provider(
        size, ContentTypeOf(real), [file](size_t offset, size_t length, httplib::DataSink& sink) {
            if (file->buffer.empty()) {
                file->buffer.resize(kChunkSize);
            }
            const size_t want = std::min(length, kChunkSize);
            const ssize_t got = ::pread(file->fd, file->buffer.data(), want, static_cast<off_t>(offset));
            if (got <= 0) {
                // The file shrank while it was sent: end the connection rather
                // than send less than announced.
                return false;
            }
            return sink.write(file->buffer.data(), static_cast<size_t>(got));
        });
}

} // namespace

std::optional<fs::path> SafeRelativePath(const httplib::Request& req) {
    // Encoded separators and NUL bytes are refused before decoding could turn
    // them into path syntax.
    std::string raw = req.target.substr(0, req.target.find('?'));
    std::transform(raw.begin(), raw.end(), raw.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* encoded : {"%2f", "%5c", "%00"}) {
        if (raw.find(encoded) != std::string::npos) {
            return std::nullopt;
        }
    }
    const std::string& path = req.path;
    if (path.empty() || path[0] != '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    fs::path relative;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return std::nullopt;
        }
        relative /= segment;
        start = end + 1;
    }
    return relative;
}

bool IsInsideFolder(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (p == path.end() || *p != *f) {
            return false;
        }
    }
    return true;
}

void RegisterFileRoutes(httplib::Server& server, ServerContext& context) {
    // GET and HEAD (httplib answers HEAD with the GET handler, without the body).
    server.Get(R"(/websvr/.+)", [&context](const httplib::Request& req, httplib::Response& res) {
        ServeFile(context, req, res);
    });
}

} // namespace devserver
