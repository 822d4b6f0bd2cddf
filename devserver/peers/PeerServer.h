#pragma once

// What the two stand-in sister services share: options, the faults a test
// can make them show, and a small HTTP server with its own database.

#include "Connections.h"
#include "Database.h"

#include <condition_variable>
#include <functional>
#include <QString>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

// How a sister service misbehaves on one page or process, until set back to
// None.
enum class PeerFault {
    None,
    FailReply,   // school: "SERVER_RET = FAIL<BR>…<END_DATA>"; Pelcra: {"code":"FAIL",…}
    Garbage,     // HTTP 200 with a body that is neither envelope ("<html>…</html>")
    BadValue,    // school lecture upload: OK marker with a payload that is not a number ("abc");
                 // Pelcra insertLecture: OK reply without "examtext_key"; otherwise like None
    ServerError, // HTTP 500
    Close,       // the connection ends before a complete reply (after reading the request)
    Slow,        // the reply comes only after slowSeconds()
};

struct PeerOptions {
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::string dataDir;
    bool logRequests = false;
    // Workers, deadlines, upload rate and slots of the connections.
    ConnectionLimits limits;
};

// The longest name a sister service takes: a lecture's name, which is the
// exam's name on the content server.
constexpr int kPeerNameLength = 200;
// The longest other text, an answer; as the content server's subjective
// answer.
constexpr int kPeerTextLength = 20000;

// Why the value of the field is refused as a name, in Korean; empty when it
// is taken. A name has at least one visible character, at most
// kPeerNameLength characters, and no control or invisible format character
// (HasControlCharacters).
QString CheckPeerName(const QString& field, const QString& value);
// The same for a text of at most kPeerTextLength characters (any
// characters; it may be empty).
QString CheckPeerText(const QString& field, const QString& value);

// A plain HTTP server on a thread of its own with a SQLite file in its data
// folder. FailReply, Garbage, ServerError and Close answer before the request
// is carried out (nothing is stored); Slow and BadValue carry it out.
class PeerServer {
public:
    PeerServer(const PeerServer&) = delete;
    PeerServer& operator=(const PeerServer&) = delete;
    virtual ~PeerServer();

    bool Start(std::string* error);
    void Stop();
    std::string url() const;
    int port() const { return m_port; }
    const std::string& dataDir() const { return m_options.dataDir; }

    // key: the page or process the fault is for.
    void SetFault(const std::string& key, PeerFault fault);
    void SetSlowSeconds(int seconds);
    int slowSeconds() const;

    // Whether the requests that come are kept for Requests() (each service
    // has its own): only while a test asks for it. Otherwise nothing of a
    // request is kept once it is answered. Stopping recording drops the
    // kept ones.
    void RecordRequests(bool on);

protected:
    PeerServer(PeerOptions options, std::string name);

    virtual std::vector<std::string> Migrations() const = 0;
    virtual void RegisterRoutes(httplib::Server& server) = 0;

    PeerFault FaultOf(const std::string& key) const;
    // Under m_mutex.
    bool recording() const { return m_recording; }
    // Drops the kept requests; called under m_mutex.
    virtual void DropRecords() = 0;
    // Garbage, ServerError and Close: answers in the fault's way and returns
    // true. Slow waits out slowSeconds() (less when the server stops) and
    // returns false, as do None, BadValue and FailReply, whose replies each
    // service writes itself.
    bool ApplyFault(PeerFault fault, httplib::Response& res);

    // A read-only page for people: a table with these column titles and
    // rows (texts, escaped here), titled after the service, at path.
    using ListingRows = std::vector<std::vector<std::string>>;
    void RegisterListing(httplib::Server& server, const std::string& path, const std::string& title,
                         std::vector<std::string> columns, std::function<ListingRows()> rows);

    Database& db() const { return m_db; }
    const std::string& name() const { return m_name; }

    mutable std::mutex m_mutex; // the in-memory records of the subclass and the faults

private:
    PeerOptions m_options;
    std::string m_name;
    mutable Database m_db;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::map<std::string, PeerFault> m_faults;
    int m_slowSeconds = 5;
    bool m_recording = false;
    bool m_stopping = false;
    std::condition_variable m_wake;
};

// The fault's name ("Close"), for messages and test traces.
const char* PeerFaultName(PeerFault fault);

} // namespace devserver
