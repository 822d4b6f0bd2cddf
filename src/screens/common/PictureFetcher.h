#pragma once

#include "net/HttpTransport.h"

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMetaType>
#include <QObject>

#include <functional>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The outcome of fetching one picture from the server's file area.
struct TPictureResult {
    QString url;
    bool ok = false;
    // HTTP status of the final response; 0 when the server was not reached.
    // 404 means the picture does not exist (the card shows its placeholder).
    // 304 (from FetchPicture only) means the picture asked about with its
    // validators has not changed.
    int status = 0;
    // The decoded picture when ok, ready to be painted.
    QImage image;
    // Why it failed: the protocol-error text for an HTTP error status, the
    // transfer failure text when no answer came, a text of its own when the
    // answer was not a picture.
    QString errorText;
    // What the server said about this version of the picture, sent back when
    // it is asked whether the picture changed.
    THttpValidators validators;
    // The fetcher's own preparation (SetPrepare) made the picture ready to
    // be shown as it is.
    bool prepared = false;
    // The server sent the file but it is not a picture that can be read
    // (damaged, empty, larger than the reader allows).
    bool unreadable = false;

    bool notFound() const { return status == 404; }
    bool notModified() const { return status == 304; }
};
Q_DECLARE_METATYPE(TPictureResult)

// Fetches the preview pictures of a screen's cards on a few worker threads
// and keeps them in memory for the fetcher's life. Each worker keeps one
// connection open, so a page of pictures costs a handful of TLS handshakes
// instead of one per picture, and decodes what it fetched, so the GUI thread
// only paints.
//
// A kept picture is shown at once when it is asked for again, and the server
// is asked whether it changed (a conditional request with the ETag and
// Last-Modified it came with) unless it came or was confirmed within the last
// moment (SetFreshFor). "Not modified" costs a round trip and nothing else:
// no body, no decoding, no answer, so nothing is painted again. A changed
// picture (or one that is gone) replaces the kept one and is delivered.
//
// Order: pictures a card waits for (Request) go first, then pictures fetched
// ahead (Prefetch), then the checks of kept pictures, which cards show
// already; within each, in the order asked. A screen calls Prefetch with its
// page's pictures in card order before it builds the cards, so the picture
// of the card being built is always the next one on the wire.
//
// Every answer arrives as pictureReady on the fetcher's thread; one fetch
// gives one answer, however many asked for it while it ran. A check gives an
// answer only when the picture changed. Every member must be called on the
// fetcher's thread.
//
// A fetcher with no workers fetches nothing: what is asked for waits (for
// cards whose pictures are brought another way).
class TPictureFetcher : public QObject {
    Q_OBJECT
public:
    explicit TPictureFetcher(THttpOptions options, int workerCount = 4, QObject* parent = nullptr);
    // Drops what is queued, stops the workers (a fetch in progress is
    // abandoned within about a second at worst) and waits for them; nothing
    // is delivered afterwards.
    ~TPictureFetcher() override;

    // Asks for the picture at url. A cached answer (a picture or a 404) is
    // delivered again, always through the event loop, never from inside this
    // call, and checked with the server as Lookup does: a changed picture is
    // a second answer. A fetch already queued or running for url is shared.
    void Request(const QString& url);
    // The cached answer for url, to be shown at once, if any. When the server
    // has not confirmed it within the fresh time, it is checked with the
    // server behind the pictures cards wait for and those fetched ahead;
    // pictureReady brings the picture only if it changed.
    std::optional<TPictureResult> Lookup(const QString& url);
    // Queues pictures that are about to be asked for, behind every Request.
    // Cached pictures past their fresh time are queued for a check; what is
    // fresh, queued or running already is left as it is.
    void Prefetch(const QStringList& urls);
    // Starts the workers now and has each make its connection with a HEAD
    // request to url, so that the first pictures do not wait for the
    // connections. Nothing when the workers run already.
    void WarmUp(const QString& url);
    // Drops every queued fetch that has not started; fetches in progress
    // finish and are delivered.
    void CancelPending();

    // The cached answer for url, if any (pictures and 404s are cached; other
    // failures are not), without asking the server anything.
    std::optional<TPictureResult> Cached(const QString& url) const;
    // Drops the cached answer for url, so that the next Request fetches it
    // again. A fetch of url in progress is not trusted any more: its answer is
    // discarded and url fetched once more.
    void Forget(const QString& url);
    // Forget for every picture: what is cached and what is being fetched.
    void ForgetAll();

    // The most decoded picture bytes kept; the least recently used pictures
    // are dropped beyond it. 256 MiB unless set.
    void SetCacheLimit(qint64 bytes);
    // How long a picture the server sent or confirmed is shown without
    // asking again: long enough that a page being built does not ask about
    // the pictures it has just fetched. One second unless set; 0: always ask.
    void SetFreshFor(std::chrono::milliseconds time);
    // What the workers do to every picture they decoded (scaling it for the
    // cards, say), so that the GUI thread does not; the pictures come with
    // prepared set. Set before anything is asked for; it runs on the worker
    // threads and must not touch anything but the picture.
    void SetPrepare(std::function<QImage(const QImage&)> prepare);

Q_SIGNALS:
    void pictureReady(const TPictureResult& result);

private:
    struct TCacheEntry {
        TPictureResult result;
        // When the server last sent or confirmed it (m_clock).
        qint64 checkedAt = 0;
    };
    // One picture to fetch; with the cached answer when it is a check.
    struct TJob {
        QString url;
        std::optional<TCacheEntry> cached;
    };
    using TQueue = std::deque<TJob>;

    void EnsureWorkers();
    void WorkerLoop(const QString& warmUpUrl);
    void Deliver(quint64 ticket, const TPictureResult& result, const std::optional<TCacheEntry>& cached);
    void Store(const TPictureResult& result, qint64 checkedAt);
    // Queues a check of the cached entry unless it is fresh or url is being
    // fetched already.
    void CheckIfStale(const QString& url, const TCacheEntry& entry);
    bool IsFresh(const TCacheEntry& entry) const;
    // With m_mutex held.
    bool IsQueuedLocked(const QString& url) const;
    // Takes url's job out of the queues, if one is there.
    std::optional<TJob> TakeQueuedLocked(const QString& url);

    std::function<QImage(const QImage&)> m_prepare;
    const THttpOptions m_options;
    const int m_workerCount;
    QString m_warmUpUrl;
    std::vector<std::thread> m_workers;

    // Shared with the workers, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    TQueue m_wanted; // asked for by Request
    TQueue m_ahead;  // queued by Prefetch
    TQueue m_checks; // cached pictures checked with the server
    // url -> ticket of the fetch whose answer counts.
    QHash<QString, quint64> m_running;
    quint64 m_nextTicket = 0;
    bool m_stop = false;
    // Read by the workers' transfers without the lock, to abandon them.
    std::atomic<bool> m_abandon{false};

    // The fetcher's thread only. Cost: decoded bytes.
    mutable QCache<QString, TCacheEntry> m_cache;
    QElapsedTimer m_clock;
    qint64 m_freshForMs = 1000;
};

// The failure text of a picture the server sent that cannot be read.
extern const QString kUnreadablePictureText;

// Fetches and decodes one picture on the calling thread, and prepares it
// when prepare is given; what each worker does per picture. With known
// validators the request is conditional: when the picture has not changed
// the result has status 304, no picture, and the validators to keep.
// Pictures of more than 32 MiB of pixels are read and prepared one at a
// time across all the fetchers' workers, so that at most one of them is
// held at its full size.
TPictureResult FetchPicture(THttpConnection& connection, const QString& url, const THttpOptions& options,
                            const std::atomic<bool>* abandon = nullptr, const THttpValidators& known = {},
                            const std::function<QImage(const QImage&)>& prepare = {});
