/*
 * Relays each TCP connection accepted on a loopback port to the target port, holding every chunk
 * it reads for a fixed time before passing it on. The acceptor thread accepts, connects to the
 * target and starts two worker threads per connection, one per direction, which share a TPipe
 * owning both sockets; the sockets close when its last owner lets go. Each worker sets a done flag
 * that the acceptor checks between polls to join and drop it. Every loop looks at the stop flag at
 * least every 50 ms, so the destructor's joins end soon after it sets the flag.
 */
#include "DelayingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// How long a relay thread sleeps at most before it looks at the stop flag.
constexpr std::chrono::milliseconds kLookAgain{50};

sockaddr_in Loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

// Without it Nagle's algorithm could hold small chunks back, adding latency on top of the fixed
// delay.
void NoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE,
        // which would end the process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero or any error but EINTR ends the send; the caller then breaks the whole pipe.
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

// One relayed connection; its sockets close when both directions are done.
struct TDelayingProxy::TPipe {
    int client = -1;
    int server = -1;
    ~TPipe() {
        ::close(client);
        ::close(server);
    }
    // Ends both directions at once (the other thread's poll wakes up).
    void Break() const {
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
    }
};

TDelayingProxy::TDelayingProxy(int targetPort, std::chrono::milliseconds oneWay)
    : m_target(targetPort), m_delay(oneWay) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel choose a free port, read back with getsockname; on any failure m_port
    // stays 0 and no acceptor starts.
    sockaddr_in addr = Loopback(0);
    socklen_t length = sizeof(addr);
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &length) != 0 || ::listen(m_listen, 128) != 0) {
        return;
    }
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { Accept(); });
}

TDelayingProxy::~TDelayingProxy() {
    // The acceptor is joined first so that it adds no worker while the list is joined; the workers
    // see the flag and break their pipes.
    m_stop = true;
    if (m_acceptor.joinable()) {
        m_acceptor.join();
    }
    std::lock_guard lock(m_mutex);
    for (TWorker& worker : m_workers) {
        worker.thread.join();
    }
    if (m_listen >= 0) {
        ::close(m_listen);
    }
}

void TDelayingProxy::Accept() {
    while (!m_stop) {
        Reap();
        pollfd listening{m_listen, POLLIN, 0};
        if (::poll(&listening, 1, static_cast<int>(kLookAgain.count())) <= 0) {
            continue;
        }
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0) {
            continue;
        }
        // Counted even when the connection to the target then fails.
        ++m_connections;
        auto pipe = std::make_shared<TPipe>();
        pipe->client = client;
        pipe->server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in target = Loopback(m_target);
        if (pipe->server < 0 ||
            ::connect(pipe->server, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0) {
            // The pipe is dropped here and its destructor closes the accepted client socket.
            continue;  // the client sees the connection close
        }
        NoDelay(pipe->client);
        NoDelay(pipe->server);
        Start(pipe, pipe->client, pipe->server);
        Start(pipe, pipe->server, pipe->client);
    }
}

void TDelayingProxy::Start(const std::shared_ptr<TPipe>& pipe, int from, int to) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_mutex);
    // done is set only after Pump returns, so Reap's join never waits on a running relay.
    m_workers.push_back({std::thread([this, pipe, from, to, done] {
                             Pump(*pipe, from, to);
                             *done = true;
                         }),
                         done});
}

// Called from the acceptor once per poll turn, so finished threads do not pile up.
void TDelayingProxy::Reap() {
    std::lock_guard lock(m_mutex);
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (*it->done) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void TDelayingProxy::Pump(TPipe& pipe, int from, int to) {
    struct THeld {
        Clock::time_point due;
        std::string bytes;
    };
    std::deque<THeld> held;
    bool open = true;
    char buffer[64 * 1024];
    while (!m_stop) {
        // Sleep until the next chunk is due, a new one comes, or it is time
        // to look at the stop flag.
        Clock::duration wait = kLookAgain;
        // The wait is the time to the oldest chunk's due time, kept within 0 to 50 ms: due in 12
        // ms gives 12, overdue gives 0, due in 80 ms gives 50.
        if (!held.empty()) {
            wait = std::clamp<Clock::duration>(held.front().due - Clock::now(), Clock::duration::zero(), kLookAgain);
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        if (open) {
            pollfd readable{from, POLLIN, 0};
            if (::ppoll(&readable, 1, &timeout, nullptr) > 0) {
                const ssize_t n = ::recv(from, buffer, sizeof(buffer), 0);
                if (n > 0) {
                    held.push_back({Clock::now() + m_delay, std::string(buffer, static_cast<size_t>(n))});
                } else if (n == 0 || errno != EINTR) {
                    // A negative result with EINTR keeps the direction open and reads again.
                    open = false;  // the sender is done (or gone)
                }
            }
        } else if (held.empty()) {
            // Everything the sender sent has arrived: pass its end on.
            ::shutdown(to, SHUT_WR);
            // Only the write side is shut, so the other direction keeps flowing until its own
            // sender ends.
            return;
        } else {
            ::nanosleep(&timeout, nullptr);
        }
        // Chunks go out in arrival order; one read at time t leaves at t plus the delay, 15 ms
        // later with the bench's setting.
        while (!held.empty() && held.front().due <= Clock::now()) {
            if (!SendAll(to, held.front().bytes)) {
                pipe.Break();
                return;
            }
            held.pop_front();
        }
    }
    // On stop both directions are cut so the other worker's poll wakes at once.
    pipe.Break();
}
