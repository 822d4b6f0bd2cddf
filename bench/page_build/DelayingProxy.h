#pragma once

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// A TCP relay on loopback that makes the stand-in server look far away: every
// chunk it reads is sent on only after a fixed delay, in each direction, in
// the order it came. With 15 ms each way a request and its answer take 30 ms
// more, as on a link from an office to the content server. TLS passes through
// untouched (the server's certificate is for 127.0.0.1, whatever the port).
//
// What it does not model: bandwidth (a chunk goes on in one piece when due)
// and the TCP handshake's own round trip (the relay accepts at once), so a
// fresh connection costs one round trip less than on a real link.
class TDelayingProxy {
public:
    TDelayingProxy(int targetPort, std::chrono::milliseconds oneWay);
    // Cuts every connection and waits for the relay's threads.
    ~TDelayingProxy();
    TDelayingProxy(const TDelayingProxy&) = delete;
    TDelayingProxy& operator=(const TDelayingProxy&) = delete;

    // The port to connect to on 127.0.0.1; 0 when the relay could not listen.
    int port() const { return m_port; }
    // Connections accepted so far.
    int connections() const { return m_connections; }

private:
    struct TPipe;
    struct TWorker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void Accept();
    void Start(const std::shared_ptr<TPipe>& pipe, int from, int to);
    // Moves the bytes of one direction until its sender is done or the
    // connection breaks.
    void Pump(TPipe& pipe, int from, int to);
    // Joins the threads whose connection direction has ended.
    void Reap();

    const int m_target;
    const std::chrono::milliseconds m_delay;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::list<TWorker> m_workers;
};
