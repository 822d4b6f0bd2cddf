#pragma once

// How the stand-in server serves its connections. httplib reads a request with
// a time-out per read, so a client that sends one byte now and then keeps a
// worker forever, and a handful of such clients stop the whole server. Here
// every connection is served by our own loop over non-blocking sockets: each
// request has a deadline for its line, headers and body together, a byte
// allowance, and a body limit that depends on its address, checked from
// Content-Length before the body is read; an upload address gets larger ones,
// a minimum rate for its body and one of a few upload slots. The workers
// come and go with the connections, up to a generous most.

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace devserver {

struct ConnectionLimits {
    // Connections served at once: each has a worker thread, started when a
    // connection comes and no worker is free, and ended after idleWorker
    // without one. Further connections wait for a free worker.
    int workers = 512;
    std::chrono::milliseconds idleWorker{10'000};
    // Requests inside an upload body at once. A further upload is refused
    // with 503 before its body, so that slow uploads never hold every worker.
    int uploadSlots = 32;
    // The TLS handshake; and a request's line, headers and body, counted from
    // its first byte.
    std::chrono::milliseconds requestDeadline{10'000};
    // The same for a request to an upload address.
    std::chrono::milliseconds uploadDeadline{30 * 60'000};
    // An upload body must come at uploadMinBytes per uploadRateWindow on
    // average: each byte buys its share of a window, never more than one
    // window ahead. A body that falls behind ends as timed out (408).
    std::size_t uploadMinBytes = 8 * 1024;
    std::chrono::milliseconds uploadRateWindow{10'000};
    // How long a kept connection may wait for its next request. It gives up
    // its worker sooner when other connections wait for one.
    std::chrono::milliseconds idleTimeout{5'000};
    // Sending a reply: the longest wait without progress.
    std::chrono::milliseconds sendStallTimeout{5'000};
    // A request's line and headers together.
    std::size_t headLimit = 64 * 1024;
    // The body of a JSON or form address.
    std::size_t bodyLimit = std::size_t{1} << 20;
    // The body of an upload address: the largest content file the program
    // sends (a lecture video) with its description.
    std::size_t uploadLimit = std::size_t{512} << 20;
};

// What the worker threads of a server made here are called (for a debugger
// and top; at most 15 characters).
inline constexpr char kConnectionWorkerName[] = "devserver-conn";

// The request a worker thread is serving, as its route sees it.
class ServedRequest {
public:
    virtual ~ServedRequest() = default;
    // The most body bytes the request's address takes.
    virtual std::size_t bodyLimit() const = 0;
    // Whether reading stopped because the request's deadline passed.
    virtual bool timedOut() const = 0;
    // The connection ends after the reply instead of waiting for another
    // request: its input may hold the rest of a body nobody read.
    virtual void CloseAfterReply() = 0;
};

// The request served on the calling thread; null outside a server made here.
ServedRequest* CurrentRequest();

// A plain HTTP server whose connections keep the limits. Its pre-routing,
// post-routing and "100 Continue" handlers are set here: not to be replaced.
std::unique_ptr<httplib::Server> MakeHttpServer(const ConnectionLimits& limits);
// The same over TLS; check is_valid() for the certificate files.
std::unique_ptr<httplib::Server> MakeHttpsServer(const ConnectionLimits& limits, const std::string& certFile,
                                                 const std::string& keyFile);

// Requests to the address (a route pattern, as httplib takes it) get the
// upload limits of the server. No effect on a server not made here.
void MarkUploadAddress(httplib::Server& server, const std::string& pattern);

// Serves the bound server on a thread of its own, a server made here with
// room for a burst of connections waiting to be accepted; returns the thread
// once the server is serving (or has given up).
std::thread ListenInBackground(httplib::Server& server);

} // namespace devserver
