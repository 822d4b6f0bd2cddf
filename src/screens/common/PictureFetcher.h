#pragma once

#include "net/HttpTransport.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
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
    int status = 0;
    // The decoded picture when ok, ready to be painted.
    QImage image;
    // Why it failed: the protocol-error text for an HTTP error status, the
    // transfer failure text when no answer came, a text of its own when the
    // answer was not a picture.
    QString errorText;

    bool notFound() const { return status == 404; }
};
Q_DECLARE_METATYPE(TPictureResult)

// Fetches the preview pictures of a screen's cards on a few worker threads
// and keeps them in memory for the fetcher's life. Each worker keeps one
// connection open, so a page of pictures costs a handful of TLS handshakes
// instead of one per picture, and decodes what it fetched, so the GUI thread
// only paints.
//
// Order: pictures a card asked for (Request) go before pictures fetched ahead
// (Prefetch); within each, in the order asked. A screen calls Prefetch with
// its page's pictures in card order before it builds the cards, so the
// picture of the card being built is always the next one on the wire.
//
// Every answer arrives as pictureReady on the fetcher's thread; one fetch
// gives one answer, however many asked for it while it ran. Every member
// must be called on the fetcher's thread.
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
    // call. A fetch already queued or running for url is shared.
    void Request(const QString& url);
    // Queues pictures that are about to be asked for, behind every Request.
    // What is cached, queued or running already is left as it is.
    void Prefetch(const QStringList& urls);
    // Starts the workers now and has each make its connection with a HEAD
    // request to url, so that the first pictures do not wait for the
    // connections. Nothing when the workers run already.
    void WarmUp(const QString& url);
    // Drops every queued fetch that has not started; fetches in progress
    // finish and are delivered.
    void CancelPending();

    // The cached answer for url, if any (pictures and 404s are cached; other
    // failures are not).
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

Q_SIGNALS:
    void pictureReady(const TPictureResult& result);

private:
    void EnsureWorkers();
    void WorkerLoop(const QString& warmUpUrl);
    void Deliver(quint64 ticket, const TPictureResult& result);
    // With m_mutex held.
    bool IsQueuedLocked(const QString& url) const;

    const THttpOptions m_options;
    const int m_workerCount;
    QString m_warmUpUrl;
    std::vector<std::thread> m_workers;

    // Shared with the workers, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QString> m_wanted; // asked for by Request
    std::deque<QString> m_ahead;  // queued by Prefetch
    // url -> ticket of the fetch whose answer counts.
    QHash<QString, quint64> m_running;
    quint64 m_nextTicket = 0;
    bool m_stop = false;
    // Read by the workers' transfers without the lock, to abandon them.
    std::atomic<bool> m_abandon{false};

    // The fetcher's thread only. Cost: decoded bytes.
    mutable QCache<QString, TPictureResult> m_cache;
};

// Fetches and decodes one picture on the calling thread; what each worker
// does per picture.
TPictureResult FetchPicture(THttpConnection& connection, const QString& url, const THttpOptions& options,
                            const std::atomic<bool>* abandon = nullptr);
