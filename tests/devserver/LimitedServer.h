#pragma once

// A plain stand-in server of two addresses under limits a test chooses, and
// the raw requests to send it.

#include "Connections.h"
#include "Replies.h"
#include "routes/Uploads.h"

#include <QByteArray>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// "/form.json" takes a form body, "/upload.json" a multipart upload; each
// records how many body bytes its handler was given.
class TLimitedServer {
public:
    explicit TLimitedServer(const devserver::ConnectionLimits& limits) {
        m_server = devserver::MakeHttpServer(limits);
        devserver::InstallErrorReplies(*m_server);
        devserver::RegisterPost(*m_server, "/form.json",
                                [this](const httplib::Request&, const std::string& body, httplib::Response& res) {
                                    Record(body.size());
                                    devserver::ReplyOk(res);
                                });
        devserver::RegisterUpload(
            *m_server, "/upload.json",
            [this](const httplib::Request&, const devserver::UploadForm& form, httplib::Response& res) {
                size_t bytes = 0;
                for (const devserver::UploadPart& part : form.parts) {
                    bytes += part.content.size();
                }
                Record(bytes);
                devserver::ReplyOk(res);
            });
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = devserver::ListenInBackground(*m_server);
    }
    ~TLimitedServer() {
        m_server->stop();
        m_thread.join();
    }
    TLimitedServer(const TLimitedServer&) = delete;
    TLimitedServer& operator=(const TLimitedServer&) = delete;

    int port() const { return m_port; }
    // The body size the last handler run was given; nullopt when none ran.
    std::optional<size_t> TakeHandled() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_handled, std::nullopt);
    }

private:
    void Record(size_t bytes) {
        std::lock_guard lock(m_mutex);
        m_handled = bytes;
    }

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::optional<size_t> m_handled;
};

inline QByteArray Head(const char* path, const QByteArray& headers) {
    return QByteArray("POST ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

inline QByteArray Length(qsizetype length) { return "Content-Length: " + QByteArray::number(length) + "\r\n"; }

inline const QByteArray kForm = "Content-Type: application/x-www-form-urlencoded\r\n";
inline const QByteArray kMultipart = "Content-Type: multipart/form-data; boundary=b0undary\r\n";

// A file part of that many bytes and a description part ("{}"): the
// handler is given fileBytes + 2 bytes.
inline QByteArray Upload(qsizetype fileBytes) {
    return "--b0undary\r\nContent-Disposition: form-data; name=\"pFile\"; filename=\"a.bin\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n" +
           QByteArray(fileBytes, 'u') +
           "\r\n--b0undary\r\nContent-Disposition: form-data; name=\"pInfo\"\r\n\r\n{}\r\n--b0undary--\r\n";
}
