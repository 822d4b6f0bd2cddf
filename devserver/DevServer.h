#pragma once

#include "Connections.h"
#include "Database.h"
#include "routes/Routes.h"

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace devserver {

class SchoolPeer;
class PelcraPeer;

struct DevServerOptions {
    std::string host = "127.0.0.1";
    int port = 8443;  // 0: any free port
    std::string dataDir = "devserver-data";
    std::string dbPath;  // default: <dataDir>/numira.db
    bool seedDemo = false;
    bool plainHttp = false;
    bool logRequests = true;
    // When set, the demo user's local content is written below this folder
    // on start (LocalStore.h), for the manager started with it as its data
    // root.
    std::string localStoreDir;
    // Workers, deadlines and body limits of the connections.
    ConnectionLimits limits;
    // Also starts the stand-ins of the two sister services (peers/Peers.h),
    // each on a free loopback port with its data below dataDir/peers.
    bool peers = false;
};

// The stand-in content server: HTTPS on loopback with a certificate of its
// own, a SQLite database and the routes of every family it serves. Any
// address it does not serve answers 404.
class DevServer {
public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Opens the database, makes the certificates, binds and starts serving
    // on a thread of its own.
    bool Start(std::string* error);
    void Stop();

    int port() const { return m_port; }
    std::string url() const;
    std::string caFile() const { return m_caFile; }
    const std::string& dataDir() const { return m_options.dataDir; }
    Database& db() { return m_db; }

    // The sister-service stand-ins; null unless started with peers.
    SchoolPeer* school() { return m_school.get(); }
    PelcraPeer* pelcra() { return m_pelcra.get(); }

    // "url=<base URL> ca=<CA file> user=<id> password=<password>", then
    // " school=<URL> pelcra=<URL>" with the peers.
    std::string ReadyLine() const;

private:
    DevServerOptions m_options;
    Database m_db;
    std::unique_ptr<ServerContext> m_context;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::string m_caFile;
    int m_port = 0;
    std::unique_ptr<SchoolPeer> m_school;
    std::unique_ptr<PelcraPeer> m_pelcra;
};

} // namespace devserver
