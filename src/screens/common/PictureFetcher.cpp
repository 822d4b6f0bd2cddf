#include "screens/common/PictureFetcher.h"

#include "platform/ThreadPriority.h"

#include "net/Params.h"
#include "net/Transfer.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kDefaultCacheLimit = qint64{256} * 1024 * 1024;

// What a cached answer counts against the limit: its decoded bytes, and a
// little for an answer without a picture.
qsizetype CacheCost(const TPictureResult& result) {
    return std::max<qsizetype>(1024, result.image.sizeInBytes());
}

bool Contains(const std::deque<QString>& queue, const QString& url) {
    return std::find(queue.begin(), queue.end(), url) != queue.end();
}

} // namespace

TPictureResult FetchPicture(THttpConnection& connection, const QString& url, const THttpOptions& options,
                            const std::atomic<bool>* abandon) {
    TPictureResult result;
    result.url = url;
    THttpRequest request;
    request.url = url;
    request.headers = TransferRequestHeaders();
    request.followRedirects = true;
    if (abandon) {
        request.downloadProgress = [abandon](qint64, qint64) { return !abandon->load(); };
    }
    const THttpResponse response = connection.Perform(request, options);
    if (!response.transported()) {
        result.errorText = TransferFailureText(response);
        return result;
    }
    result.status = response.status;
    if (response.isErrorStatus()) {
        result.errorText = ProtocolErrorText(response.status, QString::fromUtf8(response.statusText));
        return result;
    }
    QImage image;
    if (!image.loadFromData(response.body)) {
        result.errorText = u"받은 그림 파일을 읽을 수 없습니다."_s;
        return result;
    }
    // In the form the screen paints without converting it again.
    result.image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                 : QImage::Format_RGB32);
    result.ok = true;
    return result;
}

TPictureFetcher::TPictureFetcher(THttpOptions options, int workerCount, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_workerCount(std::max(0, workerCount)) {
    qRegisterMetaType<TPictureResult>();
    m_cache.setMaxCost(kDefaultCacheLimit);
}

TPictureFetcher::~TPictureFetcher() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_wanted.clear();
        m_ahead.clear();
    }
    m_abandon = true;
    m_wake.notify_all();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    // Answers the workers posted and the event loop has not run yet go with
    // this object's posted events.
}

void TPictureFetcher::SetCacheLimit(qint64 bytes) {
    m_cache.setMaxCost(static_cast<qsizetype>(std::max<qint64>(0, bytes)));
}

void TPictureFetcher::EnsureWorkers() {
    if (!m_workers.empty()) {
        return;
    }
    m_workers.reserve(static_cast<size_t>(m_workerCount));
    for (int i = 0; i < m_workerCount; ++i) {
        m_workers.emplace_back([this, warmUp = m_warmUpUrl] { WorkerLoop(warmUp); });
    }
}

bool TPictureFetcher::IsQueuedLocked(const QString& url) const {
    return m_running.contains(url) || Contains(m_wanted, url) || Contains(m_ahead, url);
}

void TPictureFetcher::Request(const QString& url) {
    if (const TPictureResult* cached = m_cache.object(url)) {
        QMetaObject::invokeMethod(
            this, [this, result = *cached] { Q_EMIT pictureReady(result); }, Qt::QueuedConnection);
        return;
    }
    EnsureWorkers();
    {
        std::lock_guard lock(m_mutex);
        if (m_running.contains(url) || Contains(m_wanted, url)) {
            return;
        }
        // A picture fetched ahead that a card now waits for moves up.
        const auto ahead = std::find(m_ahead.begin(), m_ahead.end(), url);
        if (ahead != m_ahead.end()) {
            m_ahead.erase(ahead);
        }
        m_wanted.push_back(url);
    }
    m_wake.notify_one();
}

void TPictureFetcher::Prefetch(const QStringList& urls) {
    EnsureWorkers();
    {
        std::lock_guard lock(m_mutex);
        for (const QString& url : urls) {
            if (!m_cache.contains(url) && !IsQueuedLocked(url)) {
                m_ahead.push_back(url);
            }
        }
    }
    m_wake.notify_all();
}

void TPictureFetcher::CancelPending() {
    std::lock_guard lock(m_mutex);
    m_wanted.clear();
    m_ahead.clear();
}

std::optional<TPictureResult> TPictureFetcher::Cached(const QString& url) const {
    if (const TPictureResult* cached = m_cache.object(url)) {
        return *cached;
    }
    return std::nullopt;
}

void TPictureFetcher::Forget(const QString& url) {
    m_cache.remove(url);
    bool refetch = false;
    {
        std::lock_guard lock(m_mutex);
        // A fetch that started before the picture changed may bring the old
        // one: its answer is dropped and whoever waits gets a fresh fetch.
        if (m_running.remove(url) > 0 && !Contains(m_wanted, url)) {
            const auto ahead = std::find(m_ahead.begin(), m_ahead.end(), url);
            if (ahead != m_ahead.end()) {
                m_ahead.erase(ahead);
            }
            m_wanted.push_front(url);
            refetch = true;
        }
    }
    if (refetch) {
        m_wake.notify_one();
    }
}

void TPictureFetcher::ForgetAll() {
    m_cache.clear();
    bool refetch = false;
    {
        std::lock_guard lock(m_mutex);
        // Fetches in progress may bring what was there before: their answers
        // are dropped and whoever waits gets a fresh fetch.
        for (auto it = m_running.cbegin(); it != m_running.cend(); ++it) {
            if (!Contains(m_wanted, it.key())) {
                const auto ahead = std::find(m_ahead.begin(), m_ahead.end(), it.key());
                if (ahead != m_ahead.end()) {
                    m_ahead.erase(ahead);
                }
                m_wanted.push_front(it.key());
                refetch = true;
            }
        }
        m_running.clear();
    }
    if (refetch) {
        m_wake.notify_all();
    }
}

void TPictureFetcher::WarmUp(const QString& url) {
    if (m_workers.empty()) {
        m_warmUpUrl = url;
        EnsureWorkers();
    }
}

void TPictureFetcher::WorkerLoop(const QString& warmUpUrl) {
    LowerCurrentThreadPriority();
    // One connection per worker, kept open from picture to picture.
    THttpConnection connection;
    if (!warmUpUrl.isEmpty()) {
        // The connection is made before the first picture is wanted.
        THttpRequest request;
        request.method = "HEAD";
        request.url = warmUpUrl;
        request.headers = TransferRequestHeaders();
        request.downloadProgress = [this](qint64, qint64) { return !m_abandon.load(); };
        (void)connection.Perform(request, m_options);
    }
    for (;;) {
        QString url;
        quint64 ticket = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_wanted.empty() || !m_ahead.empty(); });
            if (m_stop) {
                return;
            }
            std::deque<QString>& queue = m_wanted.empty() ? m_ahead : m_wanted;
            url = queue.front();
            queue.pop_front();
            ticket = ++m_nextTicket;
            m_running.insert(url, ticket);
        }
        TPictureResult result = FetchPicture(connection, url, m_options, &m_abandon);
        if (m_abandon) {
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, ticket, result = std::move(result)] { Deliver(ticket, result); },
            Qt::QueuedConnection);
    }
}

void TPictureFetcher::Deliver(quint64 ticket, const TPictureResult& result) {
    {
        std::lock_guard lock(m_mutex);
        const auto running = m_running.constFind(result.url);
        if (running == m_running.cend() || running.value() != ticket) {
            // Forgotten while it ran; a fresh fetch answers instead.
            return;
        }
        m_running.erase(running);
    }
    if (result.ok || result.notFound()) {
        m_cache.insert(result.url, new TPictureResult(result), CacheCost(result));
    }
    Q_EMIT pictureReady(result);
}
