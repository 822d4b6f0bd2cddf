#include "tools/ToolChannel.h"

#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// How often the wait looks at the event and the process, and lets the
// windows repaint.
constexpr std::chrono::milliseconds kPollInterval{25};

bool IsMouseInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// Keeps the program's windows alive but deaf while a tool runs: the event
// loop only handles what is not user input (painting, timers, posted work),
// and every mouse event is swallowed until the guard ends, including the ones
// that queued up meanwhile and are drained at the end. Without an application
// object, or off its thread, there is nothing to process or to swallow.
class TToolWaitInputGuard : public QObject {
public:
    TToolWaitInputGuard() {
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            m_app = app;
            m_app->installEventFilter(this);
        }
    }

    ~TToolWaitInputGuard() override {
        if (m_app) {
            m_app->removeEventFilter(this);
        }
    }

    TToolWaitInputGuard(const TToolWaitInputGuard&) = delete;
    TToolWaitInputGuard& operator=(const TToolWaitInputGuard&) = delete;

    void processNonInputEvents() {
        if (m_app) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }

    // Lets the queued input through the filter once, so the mouse events
    // among it are dropped.
    void discardQueuedMouseInput() {
        if (!m_app) {
            return;
        }
        for (int round = 0; round < 2; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (IsMouseInput(event->type())) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QCoreApplication* m_app = nullptr;
};

} // namespace

std::unique_ptr<TToolChannel> OpenChannel(const QString& mappingName, qsizetype size,
                                          const QString& eventName, QString* error) {
    auto block = TSharedMemory::Create(mappingName, size, error);
    if (!block) {
        return nullptr;
    }
    auto event = TNamedEvent::Create(eventName, error);
    if (!event) {
        return nullptr;
    }
    return std::make_unique<TToolChannel>(std::move(block), std::move(event));
}

std::unique_ptr<TToolChannel> OpenChannel(const TToolChannelInfo& info, QString* error) {
    return OpenChannel(QString::fromLatin1(info.mappingName), info.size, QString::fromLatin1(info.eventName),
                       error);
}

qsizetype MaxJobTextBytes(qsizetype blockSize) {
    const qsizetype area = blockSize == kToolBlockSize ? kToolAnswerOffset : blockSize;
    return area > 0 ? area - 1 : 0;
}

bool JobTextFits(const QString& text, qsizetype blockSize, QString* error) {
    const qsizetype bytes = ToAnsi(text).size();
    const qsizetype limit = MaxJobTextBytes(blockSize);
    if (bytes <= limit) {
        return true;
    }
    if (error) {
        *error = u"도구에 넘길 작업 내용이 너무 깁니다 (%1바이트, 최대 %2바이트)."_s.arg(bytes).arg(limit);
    }
    return false;
}

bool PutJobText(TToolChannel& channel, const QString& text, QString* error) {
    std::memset(channel.view(), 0, static_cast<size_t>(channel.size()));
    if (!JobTextFits(text, channel.size(), error)) {
        return false;
    }
    const QByteArray bytes = ToAnsi(text);
    std::memcpy(channel.view(), bytes.constData(), static_cast<size_t>(bytes.size()));
    channel.view()[bytes.size()] = '\0';
    return true;
}

bool RunToolAndWait(TToolChannel& channel, const QString& programPath, std::chrono::milliseconds limit,
                    const QString& arguments, TToolWaitEnd* end, QString* startError) {
    TToolWaitInputGuard guard;
    TToolWaitEnd how = TToolWaitEnd::NotStarted;
    if (auto process = LaunchFile(programPath, arguments, startError)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (channel.event().wait(std::clamp(left, std::chrono::milliseconds(0), kPollInterval))) {
                how = TToolWaitEnd::Signalled;
                break;
            }
            if (process->hasExited()) {
                // A signal sent just before the end must not linger for the
                // next job on this channel.
                const bool signalled = channel.event().tryWait();
                how = signalled            ? TToolWaitEnd::Signalled
                      : process->crashed() ? TToolWaitEnd::Crashed
                                           : TToolWaitEnd::Ended;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                how = TToolWaitEnd::TimedOut;
                break;
            }
            guard.processNonInputEvents();
        }
    }
    guard.discardQueuedMouseInput();
    if (end) {
        *end = how;
    }
    return how != TToolWaitEnd::NotStarted && how != TToolWaitEnd::TimedOut;
}

bool RunProgramAndWait(const QString& programPath, const QStringList& arguments, std::chrono::milliseconds limit,
                       QString* error) {
    TToolWaitInputGuard guard;
    bool finished = false;
    if (auto process = TProcess::Start(programPath, arguments, error)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!(finished = process->waitForExit(kPollInterval))) {
            if (std::chrono::steady_clock::now() >= deadline) {
                break;
            }
            guard.processNonInputEvents();
        }
    }
    guard.discardQueuedMouseInput();
    return finished;
}

QString GetAnswerText(const TToolChannel& channel) {
    // Only the 4096-byte blocks have an answer area; the viewers' blocks
    // carry their job text there.
    if (channel.size() != kToolBlockSize) {
        return {};
    }
    const char* answer = channel.view() + kToolAnswerOffset;
    const auto room = static_cast<size_t>(std::min(channel.size() - kToolAnswerOffset, kToolAnswerSize));
    const auto length = static_cast<qsizetype>(strnlen(answer, room));
    return FromAnsi(QByteArray(answer, length));
}

void CloseChannel(std::unique_ptr<TToolChannel>& channel) {
    channel.reset();
}

std::unique_ptr<TProcess> LaunchFile(const QString& programPath, const QString& arguments, QString* error) {
    QStringList argv;
    if (!arguments.isEmpty()) {
        argv << arguments;
    }
    return TProcess::Start(programPath, argv, error);
}
