#include "peers/PeerServer.h"

#include "Connections.h"
#include "Replies.h"
#include "RouteHelpers.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace devserver {

PeerServer::PeerServer(PeerOptions options, std::string name)
    : m_options(std::move(options)), m_name(std::move(name)) {}

// On a server that never started, Stop finds no server and no thread, so it only sets the stopping
// flag. A second call after Stop does the same.
PeerServer::~PeerServer() {
    Stop();
}

bool PeerServer::Start(std::string* error) {
    namespace fs = std::filesystem;
    // The reason is stored only when error is non-null, so callers may pass nullptr and still get
    // false.
    const auto fail = [error](const std::string& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (m_options.dataDir.empty()) {
        return fail(m_name + ": no data folder");
    }
    std::error_code ec;
    fs::create_directories(m_options.dataDir, ec);
    if (ec) {
        return fail(m_name + ": cannot create data folder " + m_options.dataDir + ": " + ec.message());
    }
    // Made absolute after the folder exists, so dataDir() reports a full path resolved against the
    // working directory at Start.
    m_options.dataDir = fs::absolute(m_options.dataDir).string();
    std::string why;
    // The file is <dataDir>/<name>.db, so PelcraPeer, named "pelcra", uses pelcra.db.
    if (!m_db.Open(m_options.dataDir + "/" + m_name + ".db", Migrations(), &why)) {
        return fail(m_name + ": " + why);
    }
    {
        // Cleared under the lock so that after a Stop and a new Start, a Slow fault waits again
        // instead of returning at once.
        std::lock_guard lock(m_mutex);
        m_stopping = false;
    }
    m_server = MakeHttpServer(m_options.limits);
    m_server->set_tcp_nodelay(true);
    if (m_options.logRequests) {
        m_server->set_logger([name = m_name](const httplib::Request& req, const httplib::Response& res) {
            std::fprintf(stderr, "%s: %s %s -> %d\n", name.c_str(), req.method.c_str(), req.path.c_str(),
                         res.status);
        });
    }
    InstallErrorReplies(*m_server);
    RegisterRoutes(*m_server);
    // With port 0, bind_to_any_port picks a free port and returns it. Otherwise the bool from
    // bind_to_port becomes the requested port or -1, so the single check below catches both
    // failures.
    m_port = m_options.port == 0
                 ? m_server->bind_to_any_port(m_options.host)
                 : (m_server->bind_to_port(m_options.host, m_options.port) ? m_options.port : -1);
    if (m_port <= 0) {
        // The message shows the requested port, which is 0 when any free port was asked for.
        return fail(m_name + ": cannot listen on " + m_options.host + ":" + std::to_string(m_options.port));
    }
    m_thread = ListenInBackground(*m_server);
    return true;
}

// The flag is set and the waiters are woken first, so a handler sleeping in ApplyFault's Slow case
// returns at once rather than holding its worker until the delay runs out. After that the listener
// is stopped, the thread is joined and the server is released.
void PeerServer::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_server) {
        m_server->stop();
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_server.reset();
}

// Before Start this gives port 0, and after a failed bind it gives -1.
std::string PeerServer::url() const {
    return "http://" + m_options.host + ":" + std::to_string(m_port);
}

void PeerServer::SetFault(const std::string& key, PeerFault fault) {
    std::lock_guard lock(m_mutex);
    // Setting None removes the entry, and FaultOf treats a missing key as None.
    if (fault == PeerFault::None) {
        m_faults.erase(key);
    } else {
        m_faults[key] = fault;
    }
}

void PeerServer::SetSlowSeconds(int seconds) {
    std::lock_guard lock(m_mutex);
    // A negative delay is clamped, so -3 becomes 0 and Slow then answers without waiting.
    m_slowSeconds = std::max(0, seconds);
}

int PeerServer::slowSeconds() const {
    std::lock_guard lock(m_mutex);
    return m_slowSeconds;
}

void PeerServer::RecordRequests(bool on) {
    std::lock_guard lock(m_mutex);
    m_recording = on;
    if (!on) {
        // DropRecords runs here while m_mutex is held, as the subclass's implementation expects.
        DropRecords();
    }
}

QString CheckPeerName(const QString& field, const QString& value) {
    if (value.trimmed().isEmpty()) {
        return QStringLiteral("%1이 비어 있습니다.").arg(field);
    }
    // toUcs4 counts code points, so a character outside the Basic Multilingual Plane counts once,
    // not as the two UTF-16 units that size() would count.
    if (value.toUcs4().size() > kPeerNameLength) {
        return QStringLiteral("%1은 %2자까지 쓸 수 있습니다.").arg(field).arg(kPeerNameLength);
    }
    if (HasControlCharacters(value)) {
        return QStringLiteral("%1에 쓸 수 없는 문자(제어 문자나 보이지 않는 서식 문자)가 있습니다.").arg(field);
    }
    return {};
}

// Text may be empty or blank; only its length in code points is limited.
QString CheckPeerText(const QString& field, const QString& value) {
    if (value.toUcs4().size() > kPeerTextLength) {
        return QStringLiteral("%1은 %2자까지 쓸 수 있습니다.").arg(field).arg(kPeerTextLength);
    }
    return {};
}

PeerFault PeerServer::FaultOf(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_faults.find(key);
    return it == m_faults.end() ? PeerFault::None : it->second;
}

// BadValue and FailReply return false here because each service shapes those replies itself after
// this call.
bool PeerServer::ApplyFault(PeerFault fault, httplib::Response& res) {
    switch (fault) {
    case PeerFault::None:
    case PeerFault::BadValue:
    case PeerFault::FailReply:
        return false;
    case PeerFault::Slow: {
        // A stopping server does not wait any longer.
        std::unique_lock lock(m_mutex);
        // m_slowSeconds is read under the lock. The predicate ends the wait early when Stop sets
        // m_stopping and sends spurious wakeups back to waiting. With 0 seconds it returns
        // immediately.
        m_wake.wait_for(lock, std::chrono::seconds(m_slowSeconds), [this] { return m_stopping; });
        return false;
    }
    case PeerFault::Garbage:
        res.status = 200;
        res.set_content("<html><head><title>Service</title></head><body>점검 중입니다.</body></html>\n",
                        "text/html; charset=utf-8");
        return true;
    case PeerFault::ServerError:
        res.status = 500;
        res.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>\n", "text/html");
        return true;
    case PeerFault::Close:
        // The headers go out with a length the body never reaches: the
        // provider gives up at once and the connection is closed.
        res.status = 200;
        // Length 4096 is announced, but the provider writes nothing and returns false, which makes
        // httplib end the connection after the headers.
        res.set_content_provider(4096, "text/html", [](size_t, size_t, httplib::DataSink&) { return false; });
        return true;
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

const char* PeerFaultName(PeerFault fault) {
    switch (fault) {
    case PeerFault::None:
        return "None";
    case PeerFault::FailReply:
        return "FailReply";
    case PeerFault::Garbage:
        return "Garbage";
    case PeerFault::BadValue:
        return "BadValue";
    case PeerFault::ServerError:
        return "ServerError";
    case PeerFault::Close:
        return "Close";
    case PeerFault::Slow:
        return "Slow";
    }
    // For a value that matches no enumerator.
    return "?";
}

} // namespace devserver

namespace devserver {

namespace {

// Replaces each of &, <, > and " with its entity, so "a<b" becomes "a&lt;b". Reserving the input
// size is only a lower bound, since each escape lengthens the text.
std::string EscapeHtml(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace

void PeerServer::RegisterListing(httplib::Server& server, const std::string& path, const std::string& title,
                                 std::vector<std::string> columns, std::function<ListingRows()> rows) {
    // Columns and the row source are moved into the handler. rows() is called on every GET, so the
    // page always shows the current content.
    server.Get(path, [title, columns = std::move(columns), rows = std::move(rows)](const httplib::Request&,
                                                                                   httplib::Response& res) {
        std::string html = "<!DOCTYPE html><html lang=\"ko\"><head><meta charset=\"utf-8\"><title>" +
                           EscapeHtml(title) +
                           "</title><style>body{font-family:sans-serif;margin:24px}table{border-collapse:collapse}"
                           "th,td{border:1px solid #ccd;padding:4px 8px;text-align:left;vertical-align:top;white-space:pre-line}"
                           "th{background:#eef}</style></head><body><h1>" +
                           EscapeHtml(title) + "</h1><table><tr>";
        for (const std::string& column : columns) {
            html += "<th>" + EscapeHtml(column) + "</th>";
        }
        html += "</tr>";
        // Cells are written as they come. A row with fewer or more cells than there are columns is
        // neither padded nor cut.
        for (const auto& row : rows()) {
            html += "<tr>";
            for (const std::string& cell : row) {
                html += "<td>" + EscapeHtml(cell) + "</td>";
            }
            html += "</tr>";
        }
        html += "</table></body></html>";
        res.set_content(html, "text/html; charset=utf-8");
    });
}

} // namespace devserver
