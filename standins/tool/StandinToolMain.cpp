// numira-standin-tool: plays an authoring tool on the hand-off channel. It
// opens the channel the manager created, reads the job, does what the
// environment tells it and sets the event, so tests can drive every outcome
// of a launch:
//
//   NUMIRA_STANDIN_CHANNEL    a channel key ("vediruvar", "ryxv", ...) or a
//                             mapping name; without it the program's own
//                             file name picks the channel (VediRuvar.exe, ...)
//   NUMIRA_STANDIN_EVENT      the event name, when the channel is given by
//                             its mapping name
//   NUMIRA_STANDIN_ARGS_OUT   file that receives the arguments, one a line
//   NUMIRA_STANDIN_JOB_OUT    file that receives the job text as read
//   NUMIRA_STANDIN_WRITE      <path>=<content>[;<path>=<content>...] files to
//                             leave behind
//   NUMIRA_STANDIN_START_DELAY_MS  pause before opening the channel
//   NUMIRA_STANDIN_DELAY_MS   pause before answering
//   NUMIRA_STANDIN_ANSWER     text written to the answer area
//   NUMIRA_STANDIN_CRASH=1    abort() instead of answering
//   NUMIRA_STANDIN_NO_SIGNAL=1  end without setting the event
//   NUMIRA_STANDIN_HANG=1     never set the event and keep running
//   NUMIRA_STANDIN_STAY=1     keep running after setting the event
//
// A tool that keeps running stops once the manager has closed the channel or
// has ended itself, so no test leaves it behind.

#include "platform/CodePage.h"
#include "platform/NamedEvent.h"
#include "platform/SafeFile.h"
#include "platform/SharedMemory.h"
#include "tools/ToolChannels.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

// Program file names of the tools, for a stand-in installed under a tool's
// name.
struct TProgramChannel {
    const char* program;
    const TToolChannelInfo* channel;
};
constexpr TProgramChannel kPrograms[] = {
    {"vediruvar", &kExamToolChannel},
    {"changevxexam", &kExamToolChannel},
    {"pelcravediruvar", &kExamToolChannel},
    {"dadedozozezo", &kConceptToolChannel},
    {"studybookwizard", &kStudyBookToolChannel},
    {"redavuzuzi", &kDocumentConverterChannel},
    {"ryxv", &kLectureViewerChannel},
    {"examsetviewer", &kExamSetViewerChannel},
    {"numirainstaller", &kInstallerChannel},
};

QByteArray Env(const char* name) {
    return qgetenv(name);
}
bool EnvFlag(const char* name) {
    return Env(name) == "1";
}

int Fail(const QString& message) {
    std::fprintf(stderr, "numira-standin-tool: %s\n", message.toLocal8Bit().constData());
    return 2;
}

bool ResolveChannel(const char* argv0, QString& mappingName, QString& eventName) {
    const QByteArray given = Env("NUMIRA_STANDIN_CHANNEL");
    if (!given.isEmpty()) {
        if (const TToolChannelInfo* channel = FindToolChannel(given.constData())) {
            mappingName = QString::fromLatin1(channel->mappingName);
            eventName = QString::fromLatin1(channel->eventName);
            return true;
        }
        mappingName = QString::fromLocal8Bit(given);
        eventName = QString::fromLocal8Bit(Env("NUMIRA_STANDIN_EVENT"));
        return !eventName.isEmpty();
    }
    const QByteArray program = QFileInfo(QFile::decodeName(argv0)).completeBaseName().toLower().toLatin1();
    for (const TProgramChannel& entry : kPrograms) {
        if (program == entry.program) {
            mappingName = QString::fromLatin1(entry.channel->mappingName);
            eventName = QString::fromLatin1(entry.channel->eventName);
            return true;
        }
    }
    return false;
}

// Whole or not at all: a test that waits for the file never reads half of it.
bool WriteFile(const QString& path, const QByteArray& content) {
    return WriteFileAtomically(path, content);
}

// Runs on until the manager is gone or has closed the channel.
void StayWhileWanted(const QString& mappingName) {
    const pid_t parent = getppid();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::hours(3);
    while (std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (getppid() != parent || !TSharedMemory::Open(mappingName)) {
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (const QByteArray out = Env("NUMIRA_STANDIN_ARGS_OUT"); !out.isEmpty()) {
        QByteArray lines;
        for (int i = 1; i < argc; ++i) {
            lines.append(argv[i]).append('\n');
        }
        if (!WriteFile(QString::fromLocal8Bit(out), lines)) {
            return Fail(QStringLiteral("cannot write the arguments"));
        }
    }
    if (const int delay = Env("NUMIRA_STANDIN_START_DELAY_MS").toInt(); delay > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    QString mappingName;
    QString eventName;
    if (!ResolveChannel(argv[0], mappingName, eventName)) {
        return Fail(QStringLiteral("no channel: set NUMIRA_STANDIN_CHANNEL (and NUMIRA_STANDIN_EVENT)"));
    }
    QString error;
    const auto block = TSharedMemory::Open(mappingName, &error);
    if (!block) {
        return Fail(error);
    }
    const auto event = TNamedEvent::Open(eventName, &error);
    if (!event) {
        return Fail(error);
    }

    const qsizetype jobArea = block->size() == kToolBlockSize ? kToolAnswerOffset : block->size();
    const QByteArray job(block->data(),
                         static_cast<qsizetype>(strnlen(block->data(), static_cast<size_t>(jobArea))));

    if (const QByteArray out = Env("NUMIRA_STANDIN_JOB_OUT"); !out.isEmpty()) {
        if (!WriteFile(QString::fromLocal8Bit(out), job)) {
            return Fail(QStringLiteral("cannot write the job text"));
        }
    }
    const QString writes = QString::fromLocal8Bit(Env("NUMIRA_STANDIN_WRITE"));
    for (const QString& item : writes.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals <= 0 || !WriteFile(item.left(equals), ToAnsi(item.mid(equals + 1)))) {
            return Fail(QStringLiteral("cannot write %1").arg(item));
        }
    }
    if (const int delay = Env("NUMIRA_STANDIN_DELAY_MS").toInt(); delay > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    if (EnvFlag("NUMIRA_STANDIN_CRASH")) {
        std::abort();
    }
    if (const QByteArray answer = Env("NUMIRA_STANDIN_ANSWER");
        !answer.isEmpty() && block->size() > kToolAnswerOffset) {
        const QByteArray bytes = ToAnsi(QString::fromLocal8Bit(answer)).left(kToolAnswerSize - 1);
        char* area = block->data() + kToolAnswerOffset;
        std::memcpy(area, bytes.constData(), static_cast<size_t>(bytes.size()));
        area[bytes.size()] = '\0';
    }
    if (EnvFlag("NUMIRA_STANDIN_HANG")) {
        StayWhileWanted(mappingName);
        return 0;
    }
    if (EnvFlag("NUMIRA_STANDIN_NO_SIGNAL")) {
        return 0;
    }
    if (!event->set()) {
        return Fail(QStringLiteral("cannot set the event"));
    }
    if (EnvFlag("NUMIRA_STANDIN_STAY")) {
        StayWhileWanted(mappingName);
    }
    return 0;
}
