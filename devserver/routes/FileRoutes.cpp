#include "routes/Routes.h"
#include "routes/Uploads.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <openssl/sha.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace devserver {

namespace fs = std::filesystem;

namespace {

// The file area's files are read in pieces of this size while they are sent.
constexpr size_t kChunkSize = 256 * 1024;
// Files up to this size (pictures, most packages) are read whole and their
// ETag is made from their content, so that a file rewritten within the same
// clock tick with the same size still gets a new one. Larger files are sent
// piece by piece with an ETag made from their size, time and inode.
constexpr size_t kWholeFileLimit = 4 * 1024 * 1024;

constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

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

std::string Hex(const unsigned char* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        hex += digits[data[i] >> 4];
        hex += digits[data[i] & 0x0f];
    }
    return hex;
}

std::string ContentTag(const std::string& content) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest);
    return '"' + Hex(digest, sizeof(digest)) + '"';
}

std::string MetadataTag(const struct stat& info) {
    char tag[96];
    std::snprintf(tag, sizeof(tag), "\"%llx-%llx.%lx-%llx\"", static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec),
                  static_cast<long>(info.st_mtim.tv_nsec), static_cast<unsigned long long>(info.st_ino));
    return tag;
}

// The request's If-None-Match lists tag (or is "*"). Weak comparison, as the
// header asks for: a "W/" prefix on either side does not matter.
bool TagListed(const std::string& list, const std::string& tag) {
    const auto opaque = [](std::string_view value) {
        return value.substr(0, 2) == "W/" ? value.substr(2) : value;
    };
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        std::string_view entry(list.data() + start, end - start);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) {
            entry.remove_prefix(1);
        }
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) {
            entry.remove_suffix(1);
        }
        if (entry == "*" || (!entry.empty() && opaque(entry) == opaque(tag))) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"), as in Last-Modified.
std::string HttpDate(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[40];
    std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d GMT", kDayNames[utc.tm_wday % 7],
                  utc.tm_mday, kMonthNames[utc.tm_mon % 12], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}

// The time an HTTP date names; nothing for text of another form.
std::optional<std::time_t> ParseHttpDate(const std::string& text) {
    // The one form servers send and clients send back: "Sun, 06 Nov 1994
    // 08:49:37 GMT". The names are read without the locale.
    char day[4] = {};
    char month[4] = {};
    char zone[4] = {};
    std::tm utc{};
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%3s, %d %3s %d %d:%d:%d %3s%n", day, &utc.tm_mday, month, &utc.tm_year,
                    &utc.tm_hour, &utc.tm_min, &utc.tm_sec, zone, &consumed) != 8 ||
        static_cast<size_t>(consumed) != text.size() || std::string_view(zone) != "GMT") {
        return std::nullopt;
    }
    const auto found = std::find_if(std::begin(kMonthNames), std::end(kMonthNames),
                                    [&month](const char* name) { return std::string_view(name) == month; });
    if (found == std::end(kMonthNames) || utc.tm_mday < 1 || utc.tm_mday > 31 || utc.tm_hour > 23 ||
        utc.tm_min > 59 || utc.tm_sec > 60 || utc.tm_year < 1970) {
        return std::nullopt;
    }
    utc.tm_mon = static_cast<int>(found - std::begin(kMonthNames));
    utc.tm_year -= 1900;
    return timegm(&utc);
}

// Whether a conditional request may be answered 304 for a file with the ETag
// and modification time.
bool NotModified(const httplib::Request& req, const std::string& etag, std::time_t modified) {
    // With an If-None-Match the tags alone decide; If-Modified-Since is
    // looked at only without one.
    if (req.has_header("If-None-Match")) {
        return TagListed(req.get_header_value("If-None-Match"), etag);
    }
    if (req.has_header("If-Modified-Since")) {
        const std::optional<std::time_t> since = ParseHttpDate(req.get_header_value("If-Modified-Since"));
        return since && modified <= *since;
    }
    return false;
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
    // Every file says which version it is, so that a client holding it can
    // ask whether it changed and be answered 304 without the body.
    std::string content;
    if (size <= kWholeFileLimit) {
        content.resize(size);
        size_t done = 0;
        while (done < size) {
            const ssize_t got =
                ::pread(file->fd, content.data() + done, size - done, static_cast<off_t>(done));
            if (got <= 0) {
                break;
            }
            done += static_cast<size_t>(got);
        }
        content.resize(done);
    }
    const std::string etag = size <= kWholeFileLimit ? ContentTag(content) : MetadataTag(info);
    res.set_header("ETag", etag);
    res.set_header("Last-Modified", HttpDate(info.st_mtim.tv_sec));
    if (NotModified(req, etag, info.st_mtim.tv_sec)) {
        res.status = 304;
        return;
    }
    res.status = 200;
    if (size <= kWholeFileLimit) {
        res.set_content(std::move(content), ContentTypeOf(real));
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
