#include "screens/common/PictureFetcher.h"

#include "platform/ThreadPriority.h"

#include "net/Params.h"
#include "net/Transfer.h"
#include "store/PictureReader.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kDefaultCacheLimit = qint64{256} * 1024 * 1024;
// Pictures whose pixels take more than this are read one at a time.
constexpr qint64 kLargePictureBytes = qint64{32} * 1024 * 1024;

std::mutex& LargePictureGate() {
    static std::mutex gate;
    return gate;
}

// What a cached answer counts against the limit: its decoded bytes, and a
// little for an answer without a picture.
qsizetype CacheCost(const TPictureResult& result) {
    return std::max<qsizetype>(1024, result.image.sizeInBytes());
}

template <typename Queue> auto Find(Queue& queue, const QString& url) {
    return std::find_if(queue.begin(), queue.end(), [&url](const auto& job) { return job.url == url; });
}

template <typename Queue> bool Contains(const Queue& queue, const QString& url) {
    return Find(queue, url) != queue.end();
}

} // namespace

const QString kUnreadablePictureText = u"받은 그림 파일을 읽을 수 없습니다."_s;

TPictureResult FetchPicture(THttpConnection& connection, const QString& url, const THttpOptions& options,
                            const std::atomic<bool>* abandon, const THttpValidators& known,
                            const std::function<QImage(const QImage&)>& prepare) {
    TPictureResult result;
    result.url = url;
    THttpRequest request;
    request.url = url;
    request.headers = TransferRequestHeaders() + known.ConditionHeaders();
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
    result.validators = THttpValidators::Of(response);
    if (response.isErrorStatus()) {
        result.errorText = ProtocolErrorText(response.status, QString::fromUtf8(response.statusText));
        return result;
    }
    if (!known.isEmpty()) {
        // Not modified; a server that ignores the condition but sends the
        // same ETag sends the same picture, which is not decoded again.
        const bool sameTag = !known.etag.isEmpty() && result.validators.etag == known.etag;
        if (response.notModified() || sameTag) {
            result.status = 304;
            // A 304 need not repeat every validator.
            if (result.validators.etag.isEmpty()) {
                result.validators.etag = known.etag;
            }
            if (result.validators.lastModified.isEmpty()) {
                result.validators.lastModified = known.lastModified;
            }
            return result;
        }
    }
    // A large picture waits until no other is being read and prepared, so
    // that the workers of every fetcher hold one such picture at a time.
    std::unique_lock<std::mutex> large(LargePictureGate(), std::defer_lock);
    if (PictureBytes(response.body) > kLargePictureBytes) {
        large.lock();
    }
    // In the form the screen paints without converting it again.
    QImage image = ReadPicture(response.body);
    if (image.isNull()) {
        result.unreadable = true;
        result.errorText = kUnreadablePictureText;
        return result;
    }
    if (prepare) {
        image = prepare(image);
        result.prepared = true;
    }
    result.image = std::move(image);
    result.ok = true;
    return result;
}

TPictureFetcher::TPictureFetcher(THttpOptions options, int workerCount, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_workerCount(std::max(0, workerCount)) {
    qRegisterMetaType<TPictureResult>();
    m_cache.setMaxCost(kDefaultCacheLimit);
    m_clock.start();
}

TPictureFetcher::~TPictureFetcher() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_wanted.clear();
        m_checks.clear();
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

void TPictureFetcher::SetFreshFor(std::chrono::milliseconds time) {
    m_freshForMs = std::max<qint64>(0, time.count());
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
    return m_running.contains(url) || Contains(m_wanted, url) || Contains(m_ahead, url) ||
           Contains(m_checks, url);
}

std::optional<TPictureFetcher::TJob> TPictureFetcher::TakeQueuedLocked(const QString& url) {
    for (TQueue* queue : {&m_wanted, &m_ahead, &m_checks}) {
        const auto found = Find(*queue, url);
        if (found != queue->end()) {
            TJob job = std::move(*found);
            queue->erase(found);
            return job;
        }
    }
    return std::nullopt;
}

bool TPictureFetcher::IsFresh(const TCacheEntry& entry) const {
    return m_clock.elapsed() - entry.checkedAt < m_freshForMs;
}

void TPictureFetcher::CheckIfStale(const QString& url, const TCacheEntry& entry) {
    if (IsFresh(entry)) {
        return;
    }
    EnsureWorkers();
    {
        std::lock_guard lock(m_mutex);
        if (IsQueuedLocked(url)) {
            return;
        }
        m_checks.push_back(TJob{url, entry});
    }
    m_wake.notify_one();
}

void TPictureFetcher::Request(const QString& url) {
    if (const TCacheEntry* cached = m_cache.object(url)) {
        QMetaObject::invokeMethod(
            this, [this, result = cached->result] { Q_EMIT pictureReady(result); }, Qt::QueuedConnection);
        CheckIfStale(url, *cached);
        return;
    }
    EnsureWorkers();
    {
        std::lock_guard lock(m_mutex);
        if (m_running.contains(url) || Contains(m_wanted, url)) {
            return;
        }
        // A picture queued behind that a card now waits for moves up.
        std::optional<TJob> queued = TakeQueuedLocked(url);
        m_wanted.push_back(queued ? std::move(*queued) : TJob{url, std::nullopt});
    }
    m_wake.notify_one();
}

std::optional<TPictureResult> TPictureFetcher::Lookup(const QString& url) {
    const TCacheEntry* cached = m_cache.object(url);
    if (!cached) {
        return std::nullopt;
    }
    CheckIfStale(url, *cached);
    return cached->result;
}

void TPictureFetcher::Prefetch(const QStringList& urls) {
    EnsureWorkers();
    {
        std::lock_guard lock(m_mutex);
        for (const QString& url : urls) {
            const TCacheEntry* cached = m_cache.object(url);
            if ((cached && IsFresh(*cached)) || IsQueuedLocked(url)) {
                continue;
            }
            if (cached) {
                m_checks.push_back(TJob{url, *cached});
            } else {
                m_ahead.push_back(TJob{url, std::nullopt});
            }
        }
    }
    m_wake.notify_all();
}

void TPictureFetcher::CancelPending() {
    std::lock_guard lock(m_mutex);
    m_wanted.clear();
    m_checks.clear();
    m_ahead.clear();
}

std::optional<TPictureResult> TPictureFetcher::Cached(const QString& url) const {
    if (const TCacheEntry* cached = m_cache.object(url)) {
        return cached->result;
    }
    return std::nullopt;
}

void TPictureFetcher::Forget(const QString& url) {
    m_cache.remove(url);
    bool refetch = false;
    {
        std::lock_guard lock(m_mutex);
        // A queued check has nothing to compare with any more: it becomes a
        // fetch ahead.
        const auto check = Find(m_checks, url);
        if (check != m_checks.end()) {
            m_ahead.push_back(TJob{url, std::nullopt});
            m_checks.erase(check);
        }
        const auto wanted = Find(m_wanted, url);
        if (wanted != m_wanted.end()) {
            wanted->cached.reset();
        }
        // A fetch that started before the picture changed may bring the old
        // one: its answer is dropped and whoever waits gets a fresh fetch.
        if (m_running.remove(url) > 0 && !Contains(m_wanted, url)) {
            (void)TakeQueuedLocked(url);
            m_wanted.push_front(TJob{url, std::nullopt});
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
        for (TJob& check : m_checks) {
            m_ahead.push_back(TJob{check.url, std::nullopt});
        }
        m_checks.clear();
        for (TJob& wanted : m_wanted) {
            wanted.cached.reset();
        }
        // Fetches in progress may bring what was there before: their answers
        // are dropped and whoever waits gets a fresh fetch.
        for (auto it = m_running.cbegin(); it != m_running.cend(); ++it) {
            if (!Contains(m_wanted, it.key())) {
                (void)TakeQueuedLocked(it.key());
                m_wanted.push_front(TJob{it.key(), std::nullopt});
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
        TJob job;
        quint64 ticket = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] {
                return m_stop || !m_wanted.empty() || !m_ahead.empty() || !m_checks.empty();
            });
            if (m_stop) {
                return;
            }
            TQueue& queue = !m_wanted.empty() ? m_wanted : !m_ahead.empty() ? m_ahead : m_checks;
            job = std::move(queue.front());
            queue.pop_front();
            ticket = ++m_nextTicket;
            m_running.insert(job.url, ticket);
        }
        TPictureResult result = FetchPicture(connection, job.url, m_options, &m_abandon,
                                             job.cached ? job.cached->result.validators : THttpValidators(), m_prepare);
        if (m_abandon) {
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this, ticket, result = std::move(result), cached = std::move(job.cached)] {
                Deliver(ticket, result, cached);
            },
            Qt::QueuedConnection);
    }
}

void TPictureFetcher::SetPrepare(std::function<QImage(const QImage&)> prepare) { m_prepare = std::move(prepare); }

void TPictureFetcher::Store(const TPictureResult& result, qint64 checkedAt) {
    m_cache.insert(result.url, new TCacheEntry{result, checkedAt}, CacheCost(result));
}

void TPictureFetcher::Deliver(quint64 ticket, const TPictureResult& result,
                              const std::optional<TCacheEntry>& cached) {
    {
        std::lock_guard lock(m_mutex);
        const auto running = m_running.constFind(result.url);
        if (running == m_running.cend() || running.value() != ticket) {
            // Forgotten while it ran; a fresh fetch answers instead.
            return;
        }
        m_running.erase(running);
    }
    if (cached) {
        // A check. What the card shows stands unless the server has another
        // picture now, or none any more.
        const bool unchanged = result.notModified() || (result.notFound() && cached->result.notFound());
        const bool unanswered = !result.ok && !result.notFound() && !unchanged;
        if (unchanged || unanswered) {
            // Someone may have asked after the picture left the cache, and
            // joined this check: they get the picture it had.
            const bool waiting = !m_cache.contains(result.url);
            TPictureResult kept = cached->result;
            if (unchanged && !result.validators.isEmpty()) {
                kept.validators = result.validators;
            }
            // Confirmed now; a check that found no server is tried again
            // the next time the picture is shown.
            Store(kept, unchanged ? m_clock.elapsed() : cached->checkedAt);
            if (waiting) {
                Q_EMIT pictureReady(kept);
            }
            return;
        }
    }
    if (result.ok || result.notFound()) {
        Store(result, m_clock.elapsed());
    }
    Q_EMIT pictureReady(result);
}
