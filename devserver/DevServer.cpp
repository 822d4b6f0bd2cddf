/*
 * Runs the development content server. Start prepares the data folder and the SQLite database,
 * optionally seeds demo data and writes a local store, then builds an HTTP or HTTPS server. It
 * registers every route family against one shared ServerContext, optionally starts the two peer
 * servers, and finally binds a port and serves on a background thread. Each step returns false,
 * with a message in *error when one is asked for, and leaves anything already created for Stop,
 * which the destructor calls. url and ReadyLine describe the connection only after Start has bound
 * a port.
 */
#include "DevServer.h"

#include "Certificates.h"
#include "DemoFiles.h"
#include "LocalStore.h"
#include "Replies.h"
#include "Seed.h"
#include "peers/Peers.h"

#include <httplib.h>

#include <cstdio>
#include <atomic>
#include <chrono>
#include <filesystem>

namespace devserver {

DevServer::DevServer(DevServerOptions options) : m_options(std::move(options)) {}

DevServer::~DevServer() { Stop(); }

bool DevServer::Start(std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(m_options.dataDir, ec);
    if (ec) {
        if (error) {
            *error = "cannot create data folder " + m_options.dataDir + ": " + ec.message();
        }
        return false;
    }
    // Made absolute only after the folder exists. Every later path (database, files, tls, peers)
    // is built from this value.
    m_options.dataDir = fs::absolute(m_options.dataDir).string();
    // An explicit dbPath wins; otherwise the database lives in the data folder.
    const std::string dbPath = m_options.dbPath.empty() ? m_options.dataDir + "/numira.db" : m_options.dbPath;
    if (!m_db.Open(dbPath, error)) {
        return false;
    }
    // Seeding reports failure by throwing, and the exception becomes a Start error instead of
    // escaping.
    if (m_options.seedDemo) {
        try {
            SeedDemo(m_db, m_options.dataDir + "/files");
        } catch (const std::exception& e) {
            if (error) {
                *error = std::string("seeding failed: ") + e.what();
            }
            return false;
        }
    }

    if (!m_options.localStoreDir.empty()) {
        QString why;
        if (!WriteDemoLocalStore(QString::fromStdString(m_options.localStoreDir), &why)) {
            if (error) {
                *error = "writing the local store failed: " + why.toStdString();
            }
            return false;
        }
    }

    if (m_options.plainHttp) {
        m_server = MakeHttpServer(m_options.limits);
    } else {
        // The certificates live under dataDir/tls. The CA path is kept for caFile and ReadyLine,
        // so clients can trust this server.
        CertificatePaths certs;
        if (!EnsureCertificates(m_options.dataDir + "/tls", certs, error)) {
            return false;
        }
        m_caFile = certs.caCert;
        auto server = MakeHttpsServer(m_options.limits, certs.serverCert, certs.serverKey);
        // An HTTPS server built from unusable certificate files shows up as invalid here, before
        // any bind is tried.
        if (!server->is_valid()) {
            if (error) {
                *error = "TLS setup failed with " + certs.serverCert;
            }
            return false;
        }
        m_server = std::move(server);
    }
    // Replies go out at once instead of waiting for the peer's delayed ACK.
    m_server->set_tcp_nodelay(true);
    // A client that fetches a page of pictures keeps its connections.
    m_server->set_keep_alive_max_count(1000);
    if (m_options.logRequests) {
        m_server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::fprintf(stderr, "devserver: %s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
        });
    }

    InstallErrorReplies(*m_server);
    // ServerContext is held on the heap, so the hook below and every route can keep its address
    // for as long as the server lives.
    m_context = std::make_unique<ServerContext>(ServerContext{m_db, m_options.dataDir, m_options.dataDir + "/files"});
    fs::create_directories(m_context->filesDir, ec);
    // Gives routes a hook that makes a demo file for a relative path. It captures the context's
    // pointer, not a copy of the context.
    m_context->makeMissingFile = [context = m_context.get()](const fs::path& relative) {
        return MakeDemoFile(*context, relative);
    };
    RegisterLoginRoutes(*m_server, *m_context);
    RegisterVersionRoutes(*m_server, *m_context);
    RegisterUploadRoutes(*m_server, *m_context);
    RegisterCategoryRoutes(*m_server, *m_context);
    RegisterExamRoutes(*m_server, *m_context);
    RegisterPassageRoutes(*m_server, *m_context);
    RegisterLectureRoutes(*m_server, *m_context);
    RegisterExamUploadRoutes(*m_server, *m_context);
    RegisterExamInfoRoutes(*m_server, *m_context);
    RegisterLinkExamRoutes(*m_server, *m_context);
    RegisterPatternRoutes(*m_server, *m_context);
    RegisterConceptRoutes(*m_server, *m_context);
    RegisterSyncRoutes(*m_server, *m_context);
    RegisterReportRoutes(*m_server, *m_context);
    // Last: the file area answers what no API route took.
    RegisterFileRoutes(*m_server, *m_context);

    if (m_options.peers) {
        // Each peer gets its own folder dataDir/peers/<name> and shares this server's host and
        // logging setting.
        const auto peerOptions = [this](const char* name) {
            PeerOptions o;
            o.host = m_options.host;
            o.dataDir = m_options.dataDir + "/peers/" + name;
            o.logRequests = m_options.logRequests;
            return o;
        };
        m_school = std::make_unique<SchoolPeer>(peerOptions("school"));
        m_pelcra = std::make_unique<PelcraPeer>(peerOptions("pelcra"));
        // If the school peer fails, pelcra is never started. If pelcra fails, school keeps running
        // until Stop.
        if (!m_school->Start(error) || !m_pelcra->Start(error)) {
            return false;
        }
    }

    // Port 0 lets the system choose, and bind_to_any_port returns the chosen port or -1.
    if (m_options.port == 0) {
        m_port = m_server->bind_to_any_port(m_options.host);
    } else {
        m_port = m_server->bind_to_port(m_options.host, m_options.port) ? m_options.port : -1;
    }
    if (m_port <= 0) {
        if (error) {
            *error = "cannot listen on " + m_options.host + ":" + std::to_string(m_options.port);
        }
        return false;
    }
    // Serving starts only after every route is registered and the port is bound.
    m_thread = ListenInBackground(*m_server);
    return true;
}

// Also works after a partial Start. Each part is stopped only if it was created, and the thread is
// joined only if it was started.
void DevServer::Stop() {
    if (m_server) {
        m_server->stop();
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_school) {
        m_school->Stop();
    }
    if (m_pelcra) {
        m_pelcra->Stop();
    }
}

std::string DevServer::url() const {
    return std::string(m_options.plainHttp ? "http://" : "https://") + m_options.host + ":" + std::to_string(m_port);
}

// ca= shows "-" for plain HTTP, where no CA file was made. The peer URLs appear only when both
// peers exist.
std::string DevServer::ReadyLine() const {
    return "url=" + url() + " ca=" + (m_caFile.empty() ? "-" : m_caFile) + " user=" + kDemoUserId +
           " password=" + kDemoPassword +
           (m_school && m_pelcra ? " school=" + m_school->url() + " pelcra=" + m_pelcra->url() : std::string());
}

} // namespace devserver
