/*
 * Hands a job text to an external tool over a named shared-memory channel and either waits for the
 * tool or lets it run. HandOff checks the size, writes the payload file, opens the channel, puts
 * the text, then starts the tool. TPendingTools keeps the channels of tools started without
 * waiting, polling every 200 ms and dropping each one once its tool signals or exits. Release runs
 * before a channel is opened under the same mapping name, so a new job takes the name over.
 */
#include "tools/HandOff.h"

#include "store/FileUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Tools started without waiting, with the channels they still read from.
// Each channel closes once its tool has signalled or ended.
class TPendingTools : public QObject {
public:
    static TPendingTools& Instance() {
        // Created on first use with the application object as parent, so the application destroys
        // it; it has no parent when no application object exists yet.
        static TPendingTools* instance = nullptr;
        if (!instance) {
            instance = new TPendingTools(QCoreApplication::instance());
        }
        return *instance;
    }

    void Add(std::unique_ptr<TToolChannel> channel, std::unique_ptr<TProcess> process, QString mappingName) {
        m_pending.push_back({std::move(channel), std::move(process), std::move(mappingName)});
        // The timer runs only while something is pending; the timeout handler stops it once the
        // list is empty.
        if (!m_timer.isActive()) {
            m_timer.start();
        }
    }
    // A new job on the channel takes it over from a tool still running.
    void Release(const QString& mappingName) {
        // Erasing an entry destroys its channel and process objects.
        std::erase_if(m_pending, [&](const TPending& pending) { return pending.mappingName == mappingName; });
    }

private:
    struct TPending {
        std::unique_ptr<TToolChannel> channel;
        std::unique_ptr<TProcess> process;
        QString mappingName;
    };

    explicit TPendingTools(QObject* parent) : QObject(parent) {
        m_timer.setInterval(200);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            std::erase_if(m_pending, [](TPending& pending) {
                // An entry is dropped as soon as either holds: a tool that signalled goes even
                // while still running, and one that exited goes whether or not it signalled.
                return pending.channel->event().tryWait() || pending.process->hasExited();
            });
            if (m_pending.empty()) {
                m_timer.stop();
            }
        });
    }

    std::vector<TPending> m_pending;
    QTimer m_timer;
};

} // namespace

THandOff THandOff::On(const TToolChannelInfo& channel, QString programPath, QString jobText) {
    THandOff job;
    job.mappingName = QString::fromLatin1(channel.mappingName);
    job.blockSize = channel.size;
    job.eventName = QString::fromLatin1(channel.eventName);
    job.programPath = std::move(programPath);
    job.jobText = std::move(jobText);
    return job;
}

THandOffResult HandOff(const THandOff& job) {
    THandOffResult result;
    // A job the block cannot hold fails before anything is written: the
    // payload file of the last job stays as it was.
    if (!JobTextFits(job.jobText, job.blockSize, &result.error)) {
        return result;
    }
    if (!job.payloadPath.isEmpty() && !WriteTextFile(job.payloadPath, job.jobText, &result.error)) {
        return result;
    }
    // Any channel an earlier unwaited tool still holds under this mapping name is released before
    // the name is opened again.
    TPendingTools::Instance().Release(job.mappingName);
    std::unique_ptr<TToolChannel> channel = OpenChannel(job.mappingName, job.blockSize, job.eventName, &result.error);
    if (!channel) {
        return result;
    }
    if (!PutJobText(*channel, job.jobText, &result.error)) {
        CloseChannel(channel);
        return result;
    }
    if (!job.wait) {
        std::unique_ptr<TProcess> process = LaunchFile(job.programPath, {}, &result.error);
        if (!process) {
            CloseChannel(channel);
            return result;
        }
        result.finished = true;
        // The channel and process move into the pending list, which keeps the job text in place
        // until the tool signals or exits.
        TPendingTools::Instance().Add(std::move(channel), std::move(process), job.mappingName);
        return result;
    }
    result.finished = RunToolAndWait(*channel, job.programPath, job.limit, {}, &result.end, &result.error);
    // The answer is read only when the tool signalled or ended within the limit; a timeout leaves
    // it empty.
    if (result.finished) {
        result.answer = GetAnswerText(*channel);
    }
    if (job.pauseBeforeClose) {
        // The windows keep painting meanwhile.
        QElapsedTimer pause;
        pause.start();
        // Events are handled in 20 ms slices with 10 ms sleeps until 500 ms have passed, with user
        // input left out.
        while (pause.elapsed() < 500) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    CloseChannel(channel);
    return result;
}
