#include "Connections.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <regex>
#include <vector>

namespace devserver {

namespace {

using Clock = std::chrono::steady_clock;

// Waits are cut into slices this long, so that a stopping server is noticed
// by a worker that waits for a slow client.
constexpr auto kWaitSlice = std::chrono::milliseconds(50);
// After a refusal sent before the body was read, the rest of the body is
// read and dropped for this long at most, so that the client sees the reply
// rather than a reset connection.
constexpr auto kLingerTime = std::chrono::milliseconds(1000);

// The outcome of one step of moving bytes on a non-blocking socket.
enum class Io { Done, WantRead, WantWrite, Closed, Failed };

// The workers that serve the connections. A connection that finds no idle
// worker gets a new one, up to the most; a worker that waits idleTime for a
// connection ends. Connections beyond the most wait in order; how many do
// is kept in waiting, for the connections being served to see.
class ElasticPool final : public httplib::TaskQueue {
public:
    ElasticPool(size_t most, std::chrono::milliseconds idleTime, std::atomic<size_t>& waiting)
        : m_most(std::max<size_t>(most, 1)), m_idleTime(idleTime), m_waiting(waiting) {}
    ~ElasticPool() override { shutdown(); }
    ElasticPool(const ElasticPool&) = delete;
    ElasticPool& operator=(const ElasticPool&) = delete;

    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(fn));
            if (m_jobs.size() > m_idle && m_workers < m_most) {
                try {
                    std::thread([this] { Work(); }).detach();
                    ++m_workers;
                    ++m_idle; // until it takes its first job
                } catch (const std::system_error&) {
                    // No thread to be had now: the job waits for a worker.
                }
            }
            CountWaiting();
        }
        m_wake.notify_one();
    }

    // The workers finish the jobs there are and end; a job that no worker
    // could take runs here.
    void shutdown() override {
        std::unique_lock lock(m_mutex);
        m_stopping = true;
        m_wake.notify_all();
        m_allEnded.wait(lock, [this] { return m_workers == 0; });
        while (!m_jobs.empty()) {
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
        CountWaiting();
    }

private:
    void Work() {
        pthread_setname_np(pthread_self(), kConnectionWorkerName);
        std::unique_lock lock(m_mutex);
        for (;;) {
            const bool woken =
                m_wake.wait_for(lock, m_idleTime, [this] { return m_stopping || !m_jobs.empty(); });
            --m_idle;
            if (!woken || m_jobs.empty()) {
                break;
            }
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            CountWaiting();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            ++m_idle;
        }
        --m_workers;
        CountWaiting();
        // Still under the lock: the pool may go as soon as it is released.
        m_allEnded.notify_all();
    }

    void CountWaiting() { m_waiting = m_jobs.size() > m_idle ? m_jobs.size() - m_idle : 0; }

    const size_t m_most;
    const std::chrono::milliseconds m_idleTime;
    std::atomic<size_t>& m_waiting;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_allEnded;
    std::deque<std::function<void()>> m_jobs;
    size_t m_workers = 0;
    size_t m_idle = 0; // workers waiting for a job, and new ones not yet at their first
    bool m_stopping = false;
};

// The bytes of one connection, plain or through TLS. Nothing here blocks.
class Channel {
public:
    explicit Channel(int fd) : m_fd(fd) {}
    virtual ~Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    int fd() const { return m_fd; }
    // Done with *moved above 0.
    virtual Io Receive(char* data, size_t size, size_t* moved) = 0;
    virtual Io Send(const char* data, size_t size, size_t* moved) = 0;
    // Received bytes that wait to be taken without touching the socket.
    virtual bool HasPending() const { return false; }

protected:
    int m_fd;
};

class PlainChannel final : public Channel {
public:
    using Channel::Channel;

    Io Receive(char* data, size_t size, size_t* moved) override {
        const ssize_t n = ::recv(m_fd, data, size, MSG_DONTWAIT);
        if (n > 0) {
            *moved = static_cast<size_t>(n);
            return Io::Done;
        }
        return n == 0 ? Io::Closed : Again(Io::WantRead);
    }

    Io Send(const char* data, size_t size, size_t* moved) override {
        const ssize_t n = ::send(m_fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0) {
            *moved = static_cast<size_t>(n);
            return Io::Done;
        }
        return Again(Io::WantWrite);
    }

private:
    static Io Again(Io want) { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? want : Io::Failed; }
};

class TlsChannel final : public Channel {
public:
    TlsChannel(int fd, SSL* ssl) : Channel(fd), m_ssl(ssl) {}

    Io Handshake() {
        const int r = SSL_accept(m_ssl);
        return r == 1 ? Io::Done : Outcome(r);
    }

    Io Receive(char* data, size_t size, size_t* moved) override {
        const int r = SSL_read(m_ssl, data, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        if (r > 0) {
            *moved = static_cast<size_t>(r);
            return Io::Done;
        }
        return Outcome(r);
    }

    // A write that had to wait is repeated with the same bytes, as OpenSSL
    // wants: the caller moves on only by what was sent.
    Io Send(const char* data, size_t size, size_t* moved) override {
        const int r = SSL_write(m_ssl, data, static_cast<int>(std::min<size_t>(size, 1 << 30)));
        if (r > 0) {
            *moved = static_cast<size_t>(r);
            return Io::Done;
        }
        return Outcome(r);
    }

    bool HasPending() const override { return SSL_pending(m_ssl) > 0; }

private:
    Io Outcome(int result) {
        switch (SSL_get_error(m_ssl, result)) {
        case SSL_ERROR_WANT_READ:
            return Io::WantRead;
        case SSL_ERROR_WANT_WRITE:
            return Io::WantWrite;
        case SSL_ERROR_ZERO_RETURN:
            return Io::Closed;
        default:
            // A peer that goes away without closing TLS, or broken input.
            ERR_clear_error();
            return Io::Failed;
        }
    }

    SSL* m_ssl;
};

class ConnectionGate;

// The stream httplib reads a request from and writes its reply to. Each
// request gets a deadline and a byte allowance; reading past either fails,
// and so does reading while the server stops.
class GuardedStream final : public httplib::Stream, public ServedRequest {
public:
    GuardedStream(Channel& channel, const ConnectionGate& gate);

    ~GuardedStream() override { EndRequest(); }

    // Waits for the first byte of the next request; a kept connection gives
    // up early when other connections wait for a worker.
    bool WaitForRequest(Clock::time_point until, bool kept);
    // The request line and headers are read under the limits of an API
    // request.
    void BeginRequest();
    // The request's address is known, before its body is read.
    void SetAddress(bool upload);
    // Takes one of the server's upload slots for the request, unless it has
    // one; false when none is free.
    bool EnterUpload();
    // Frees the request's upload slot, if it has one.
    void LeaveUpload();
    // The request is answered.
    void EndRequest();

    // Reading failed for the deadline, the allowance, a broken connection or
    // a stopping server: the input is no longer in step with the requests.
    bool broken() const { return m_broken; }
    bool peerClosed() const { return m_peerClosed; }
    bool closesAfterReply() const { return m_closeAfterReply; }

    // ServedRequest
    size_t bodyLimit() const override { return m_bodyLimit; }
    bool timedOut() const override { return m_timedOut; }
    void CloseAfterReply() override { m_closeAfterReply = true; }

    // httplib::Stream
    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_channel.fd(); }

private:
    bool Fill();
    // Received body bytes of an upload move its rate deadline on.
    void Earn(size_t bytes);

    Channel& m_channel;
    const ConnectionGate& m_gate;
    char m_buffer[16 * 1024];
    size_t m_begin = 0;
    size_t m_end = 0;

    Clock::time_point m_start;
    Clock::time_point m_deadline;
    size_t m_taken = 0;      // bytes of this request handed to httplib
    size_t m_allowance = 0;  // the most it may take
    size_t m_bodyLimit = 0;
    bool m_rated = false;  // an upload body: it must keep up the minimum rate
    Clock::time_point m_rateDeadline;
    bool m_uploadSlot = false;
    bool m_timedOut = false;
    bool m_broken = false;
    bool m_peerClosed = false;
    bool m_closeAfterReply = false;
};

thread_local GuardedStream* t_served = nullptr;

// Sets the request served on this thread for as long as it lives.
class ServingScope {
public:
    explicit ServingScope(GuardedStream* stream) : m_previous(t_served) { t_served = stream; }
    ~ServingScope() { t_served = m_previous; }
    ServingScope(const ServingScope&) = delete;
    ServingScope& operator=(const ServingScope&) = delete;

private:
    GuardedStream* m_previous;
};

// How a connection ended.
enum class Ending {
    Clean,   // the peer closed or went idle, or the last request was served
    Linger,  // after a refusal whose body was not read
    Broken,  // reading failed: the deadline, the allowance, a broken peer
};

// What the plain and the TLS server share: the limits, the upload addresses
// and the loop that serves one connection.
class ConnectionGate {
public:
    explicit ConnectionGate(const ConnectionLimits& limits) : m_limits(limits) {}
    virtual ~ConnectionGate() = default;
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    const ConnectionLimits& limits() const { return m_limits; }
    virtual bool Stopping() const = 0;
    // httplib listens with a backlog of 5: a burst of connections beyond it
    // loses its first SYNs, and the clients wait a second or more to try
    // again. Called once the server is bound.
    virtual void WidenBacklog() = 0;

    void AddUploadAddress(const std::string& pattern) { m_uploads.emplace_back(pattern); }

    // Waits until the socket can take the step that wants it; false when the
    // time passes first or the server stops, and with yield also when
    // connections wait for a worker.
    bool Wait(int fd, Io want, Clock::time_point until, bool yield = false) const {
        pollfd p{fd, static_cast<short>(want == Io::WantWrite ? POLLOUT : POLLIN), 0};
        for (;;) {
            if (Stopping() || (yield && m_waiting > 0)) {
                return false;
            }
            const auto now = Clock::now();
            if (now >= until) {
                return false;
            }
            const auto slice = std::min<Clock::duration>(until - now, kWaitSlice);
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(slice).count();
            const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(ms, 1)));
            if (ready > 0) {
                return true; // ready, or an error that the next step reports
            }
            if (ready < 0 && errno != EINTR) {
                return false;
            }
        }
    }

    // The slots of requests inside an upload body (ConnectionLimits::uploadSlots).
    bool TakeUploadSlot() const {
        if (m_uploadsInside.fetch_add(1) < m_limits.uploadSlots) {
            return true;
        }
        --m_uploadsInside;
        return false;
    }
    void ReleaseUploadSlot() const { --m_uploadsInside; }

protected:
    // The workers, and the limits of a request's address checked before
    // routing, or before "100 Continue" when the client waits for it. The
    // pre- and post-routing handlers and the "100 Continue" one are ours.
    void Install(httplib::Server& server) {
        const auto workers = static_cast<size_t>(std::max(1, m_limits.workers));
        server.new_task_queue = [this, workers] { return new ElasticPool(workers, m_limits.idleWorker, m_waiting); };
        server.set_payload_max_length(std::max(m_limits.bodyLimit, m_limits.uploadLimit));
        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            return Admit(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                   : httplib::Server::HandlerResponse::Handled;
        });
        server.set_expect_100_continue_handler(
            [this](const httplib::Request& req, httplib::Response& res) { return Admit(req, res) ? 100 : res.status; });
        // The reply is about to go out: the body is done with, and the next
        // upload may have the slot before the client has read the reply.
        server.set_post_routing_handler([](const httplib::Request&, httplib::Response&) {
            if (t_served) {
                t_served->LeaveUpload();
            }
        });
    }

    bool Handshake(TlsChannel& channel) const {
        const auto deadline = Clock::now() + m_limits.requestDeadline;
        for (;;) {
            const Io io = channel.Handshake();
            if (io == Io::Done) {
                return true;
            }
            if (io == Io::Closed || io == Io::Failed || !Wait(channel.fd(), io, deadline)) {
                return false;
            }
        }
    }

    using ProcessRequest = std::function<bool(httplib::Stream&, bool closeConnection, bool& connectionClosed)>;

    // Serves requests of the connection until it closes, breaks, goes idle,
    // reaches maxRequests or the server stops. process is httplib's handling
    // of one request.
    Ending Serve(Channel& channel, size_t maxRequests, const ProcessRequest& process) const {
        GuardedStream stream(channel, *this);
        ServingScope scope(&stream);
        for (size_t served = 0; served < maxRequests; ++served) {
            if (!stream.WaitForRequest(Clock::now() + m_limits.idleTimeout, served > 0)) {
                return Ending::Clean;
            }
            stream.BeginRequest();
            bool peerAskedToClose = false;
            const bool lastOne = served + 1 == maxRequests || Stopping();
            const bool written = process(stream, lastOne, peerAskedToClose);
            stream.EndRequest();
            if (stream.broken()) {
                return Ending::Broken;
            }
            if (stream.closesAfterReply()) {
                return stream.peerClosed() ? Ending::Clean : Ending::Linger;
            }
            if (!written || peerAskedToClose || stream.peerClosed()) {
                return Ending::Clean;
            }
        }
        return Ending::Clean;
    }

    // Ends our side, then drops what the client still sends for a moment.
    void Linger(int fd) const {
        ::shutdown(fd, SHUT_WR);
        const auto until = Clock::now() + kLingerTime;
        char sink[16 * 1024];
        while (Wait(fd, Io::WantRead, until)) {
            const ssize_t n = ::recv(fd, sink, sizeof(sink), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                return;
            }
        }
    }

    static void MakeNonBlocking(int fd) {
        const int flags = ::fcntl(fd, F_GETFL, 0);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }

    static void CloseSocket(int fd) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

private:
    bool IsUploadAddress(const std::string& path) const {
        return std::any_of(m_uploads.begin(), m_uploads.end(),
                           [&path](const std::regex& re) { return std::regex_match(path, re); });
    }

    // Gives the request the limits of its address and checks its announced
    // length against them, before anything of the body is read; an upload
    // also needs a free upload slot. A refusal sets the status; the error
    // replies write the body.
    bool Admit(const httplib::Request& req, httplib::Response& res) const {
        GuardedStream* stream = t_served;
        if (!stream) {
            return true;
        }
        const bool upload = IsUploadAddress(req.path);
        stream->SetAddress(upload);
        if (upload && !stream->EnterUpload()) {
            res.status = 503;
            res.set_header("Retry-After", "5");
            res.set_header("Connection", "close");
            stream->CloseAfterReply();
            return false;
        }
        if (!req.has_header("Content-Length") ||
            req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos) {
            return true; // counted while it is read
        }
        const std::string text = req.get_header_value("Content-Length");
        unsigned long long length = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
        if (error == std::errc::result_out_of_range) {
            res.status = 413;
        } else if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
            res.status = 400;
        } else if (length > stream->bodyLimit()) {
            res.status = 413;
        } else {
            return true;
        }
        res.set_header("Connection", "close");
        stream->CloseAfterReply();
        return false;
    }

    ConnectionLimits m_limits;
    std::vector<std::regex> m_uploads;
    // Connections waiting for a worker (ElasticPool).
    std::atomic<size_t> m_waiting{0};
    mutable std::atomic<int> m_uploadsInside{0};
};

GuardedStream::GuardedStream(Channel& channel, const ConnectionGate& gate) : m_channel(channel), m_gate(gate) {}

bool GuardedStream::WaitForRequest(Clock::time_point until, bool kept) {
    m_deadline = until;
    while (m_begin == m_end && !m_channel.HasPending()) {
        if (!m_gate.Wait(m_channel.fd(), Io::WantRead, until, kept)) {
            return false;
        }
        // Readable may also mean closed; reading tells.
        if (!Fill()) {
            return false;
        }
    }
    return true;
}

void GuardedStream::BeginRequest() {
    const ConnectionLimits& limits = m_gate.limits();
    m_start = Clock::now();
    m_deadline = m_start + limits.requestDeadline;
    m_taken = 0;
    m_allowance = limits.headLimit;
    m_bodyLimit = limits.bodyLimit;
    m_rated = false;
    m_timedOut = false;
    m_closeAfterReply = false;
}

void GuardedStream::SetAddress(bool upload) {
    const ConnectionLimits& limits = m_gate.limits();
    m_bodyLimit = upload ? limits.uploadLimit : limits.bodyLimit;
    m_deadline = m_start + (upload ? limits.uploadDeadline : limits.requestDeadline);
    // Room for chunk framing and trailers; the routes count the body itself.
    m_allowance = m_taken + limits.headLimit + 2 * m_bodyLimit;
    // The body's rate counts from here: a first window to start in.
    m_rated = upload && limits.uploadMinBytes > 0;
    m_rateDeadline = Clock::now() + limits.uploadRateWindow;
}

bool GuardedStream::EnterUpload() {
    if (!m_uploadSlot) {
        m_uploadSlot = m_gate.TakeUploadSlot();
    }
    return m_uploadSlot;
}

void GuardedStream::LeaveUpload() {
    if (m_uploadSlot) {
        m_gate.ReleaseUploadSlot();
        m_uploadSlot = false;
    }
}

void GuardedStream::EndRequest() {
    LeaveUpload();
    m_rated = false;
}

void GuardedStream::Earn(size_t bytes) {
    const ConnectionLimits& limits = m_gate.limits();
    const double share =
        static_cast<double>(std::min(bytes, limits.uploadMinBytes)) / static_cast<double>(limits.uploadMinBytes);
    const auto bought = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(static_cast<double>(limits.uploadRateWindow.count()) * share));
    m_rateDeadline = std::min(Clock::now() + limits.uploadRateWindow, m_rateDeadline + bought);
}

bool GuardedStream::Fill() {
    m_begin = m_end = 0;
    for (;;) {
        if (m_gate.Stopping()) {
            m_broken = true;
            return false;
        }
        size_t moved = 0;
        const Io io = m_channel.Receive(m_buffer, sizeof(m_buffer), &moved);
        switch (io) {
        case Io::Done:
            m_end = moved;
            if (m_rated) {
                Earn(moved);
            }
            return true;
        case Io::Closed:
            m_peerClosed = true;
            return false;
        case Io::Failed:
            m_broken = true;
            return false;
        case Io::WantRead:
        case Io::WantWrite:
            break;
        }
        const Clock::time_point until = m_rated ? std::min(m_deadline, m_rateDeadline) : m_deadline;
        if (!m_gate.Wait(m_channel.fd(), io, until)) {
            m_timedOut = Clock::now() >= until;
            m_broken = true;
            return false;
        }
    }
}

bool GuardedStream::is_readable() const {
    if (m_begin < m_end || m_channel.HasPending()) {
        return true;
    }
    pollfd p{m_channel.fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

bool GuardedStream::is_writable() const {
    return m_gate.Wait(m_channel.fd(), Io::WantWrite, Clock::now() + m_gate.limits().sendStallTimeout);
}

ssize_t GuardedStream::read(char* ptr, size_t size) {
    if (m_broken) {
        return -1;
    }
    if (m_taken >= m_allowance) {
        m_broken = true;
        return -1;
    }
    if (m_begin == m_end && !Fill()) {
        return m_peerClosed && !m_broken ? 0 : -1;
    }
    const size_t n = std::min({size, m_end - m_begin, m_allowance - m_taken});
    std::copy_n(m_buffer + m_begin, n, ptr);
    m_begin += n;
    m_taken += n;
    return static_cast<ssize_t>(n);
}

ssize_t GuardedStream::write(const char* ptr, size_t size) {
    size_t sent = 0;
    auto stalledAt = Clock::now() + m_gate.limits().sendStallTimeout;
    while (sent < size) {
        size_t moved = 0;
        const Io io = m_channel.Send(ptr + sent, size - sent, &moved);
        if (io == Io::Done) {
            sent += moved;
            stalledAt = Clock::now() + m_gate.limits().sendStallTimeout;
            continue;
        }
        if (io == Io::Closed || io == Io::Failed || !m_gate.Wait(m_channel.fd(), io, stalledAt)) {
            return -1;
        }
    }
    return static_cast<ssize_t>(size);
}

void AddressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof(text));
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof(text));
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

void GuardedStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getpeername(m_channel.fd(), reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        AddressOf(address, ip, port);
    }
}

void GuardedStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getsockname(m_channel.fd(), reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        AddressOf(address, ip, port);
    }
}

class PlainServer final : public httplib::Server, public ConnectionGate {
public:
    explicit PlainServer(const ConnectionLimits& limits) : ConnectionGate(limits) { Install(*this); }

    bool Stopping() const override { return svr_sock_ == INVALID_SOCKET; }
    void WidenBacklog() override { ::listen(svr_sock_, SOMAXCONN); }

private:
    bool process_and_close_socket(socket_t sock) override {
        MakeNonBlocking(sock);
        PlainChannel channel(sock);
        const Ending ending =
            Serve(channel, keep_alive_max_count_, [this](httplib::Stream& strm, bool close, bool& closed) {
                return process_request(strm, close, closed, nullptr);
            });
        if (ending == Ending::Linger) {
            Linger(sock);
        }
        CloseSocket(sock);
        return ending != Ending::Broken;
    }
};

class TlsServer final : public httplib::SSLServer, public ConnectionGate {
public:
    TlsServer(const ConnectionLimits& limits, const std::string& certFile, const std::string& keyFile)
        : httplib::SSLServer(certFile.c_str(), keyFile.c_str()), ConnectionGate(limits) {
        Install(*this);
    }

    bool Stopping() const override { return svr_sock_ == INVALID_SOCKET; }
    void WidenBacklog() override { ::listen(svr_sock_, SOMAXCONN); }

private:
    bool process_and_close_socket(socket_t sock) override {
        MakeNonBlocking(sock);
        SSL* ssl = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_sslMutex);
            ssl = SSL_new(ssl_context());
        }
        Ending ending = Ending::Broken;
        if (ssl && SSL_set_fd(ssl, sock) == 1) {
            TlsChannel channel(sock, ssl);
            if (Handshake(channel)) {
                ending = Serve(channel, keep_alive_max_count_, [this, ssl](httplib::Stream& strm, bool close,
                                                                          bool& closed) {
                    return process_request(strm, close, closed, [ssl](httplib::Request& req) { req.ssl = ssl; });
                });
            }
            if (ending != Ending::Broken) {
                SSL_shutdown(ssl); // our close_notify; not waiting for theirs
            }
        }
        if (ssl) {
            SSL_free(ssl);
        }
        ERR_clear_error();
        if (ending == Ending::Linger) {
            Linger(sock);
        }
        CloseSocket(sock);
        return ending != Ending::Broken;
    }

    std::mutex m_sslMutex;
};

} // namespace

ServedRequest* CurrentRequest() { return t_served; }

std::unique_ptr<httplib::Server> MakeHttpServer(const ConnectionLimits& limits) {
    return std::make_unique<PlainServer>(limits);
}

std::unique_ptr<httplib::Server> MakeHttpsServer(const ConnectionLimits& limits, const std::string& certFile,
                                                 const std::string& keyFile) {
    return std::make_unique<TlsServer>(limits, certFile, keyFile);
}

void MarkUploadAddress(httplib::Server& server, const std::string& pattern) {
    if (auto* gate = dynamic_cast<ConnectionGate*>(&server)) {
        gate->AddUploadAddress(pattern);
    }
}

std::thread ListenInBackground(httplib::Server& server) {
    if (auto* gate = dynamic_cast<ConnectionGate*>(&server)) {
        gate->WidenBacklog();
    }
    auto listenEnded = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([&server, listenEnded] {
        server.listen_after_bind();
        *listenEnded = true;
    });
    while (!server.is_running() && !*listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return thread;
}

} // namespace devserver
