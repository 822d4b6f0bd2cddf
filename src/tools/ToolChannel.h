#pragma once

#include "platform/NamedEvent.h"
#include "platform/Process.h"
#include "platform/SharedMemory.h"
#include "tools/ToolChannels.h"

#include <QString>
#include <chrono>
#include <memory>

// One open hand-off channel: the shared block and the event a tool sets when
// its job is done. Both names belong to this object while it lives; closing
// it (or destroying it) unmaps the block and removes both names.
class TToolChannel {
public:
    TToolChannel(std::unique_ptr<TSharedMemory> block, std::unique_ptr<TNamedEvent> event)
        : m_block(std::move(block)), m_event(std::move(event)) {}

    char* view() const { return m_block->data(); }
    qsizetype size() const { return m_block->size(); }
    TNamedEvent& event() const { return *m_event; }

private:
    std::unique_ptr<TSharedMemory> m_block;
    std::unique_ptr<TNamedEvent> m_event;
};

// How long a tool may take before the launch counts as failed.
inline constexpr std::chrono::milliseconds kToolWaitLimit = std::chrono::hours(2);

// Creates the block (all zero) and the event (not set). Returns nullptr and
// the reason in error when either cannot be created.
std::unique_ptr<TToolChannel> OpenChannel(const QString& mappingName, qsizetype size,
                                          const QString& eventName, QString* error = nullptr);
std::unique_ptr<TToolChannel> OpenChannel(const TToolChannelInfo& info, QString* error = nullptr);

// The most job bytes a block of this size carries before its closing zero:
// 2047 in the 4096-byte blocks, whose second half is the answer area; all but
// the last byte in the others.
qsizetype MaxJobTextBytes(qsizetype blockSize);

// Whether the text, in the bytes written, fits the job area of a block of
// that size; the Korean reason when it does not.
bool JobTextFits(const QString& text, qsizetype blockSize, QString* error = nullptr);

// Clears the whole block and writes the text in the ANSI code page at byte 0,
// followed by a zero byte. A text that does not fit is refused as a whole
// (the block is left cleared) and error says why.
bool PutJobText(TToolChannel& channel, const QString& text, QString* error = nullptr);

// Starts the program (no shell; arguments, when not empty, is handed over as
// one argument) and waits until the tool sets the channel's event or the
// program ends, at most limit. True when either happened in time; false when
// the program could not be started or the time ran out. Meanwhile the
// windows keep repainting but do not react to the user, and the mouse input
// that queued up during the wait is discarded afterwards, so clicks made
// while the tool ran are not replayed.
// How the wait ended, for callers that tell the user more than "failed".
enum class TToolWaitEnd {
    Signalled,   // the tool set the event
    Ended,       // the program returned without setting it
    Crashed,     // the program was ended by a signal without setting it
    NotStarted,  // the program could not be started
    TimedOut,    // the limit passed first
};
bool RunToolAndWait(TToolChannel& channel, const QString& programPath,
                    std::chrono::milliseconds limit = kToolWaitLimit, const QString& arguments = {},
                    TToolWaitEnd* end = nullptr, QString* startError = nullptr);

// Starts a program with its arguments (no shell, no channel) and waits until
// it ends, at most limit, with the windows painting as in RunToolAndWait.
// False, with the reason in error, when the program could not be started;
// false without an error when the time ran out.
bool RunProgramAndWait(const QString& programPath, const QStringList& arguments,
                       std::chrono::milliseconds limit = kToolWaitLimit, QString* error = nullptr);

// The answer at byte 2048 up to its first zero byte (at most 2048 bytes);
// empty for blocks without an answer area.
QString GetAnswerText(const TToolChannel& channel);

// Unmaps the block and removes both objects; the pointer is empty afterwards.
void CloseChannel(std::unique_ptr<TToolChannel>& channel);

// Starts a program without waiting. The arguments text is handed over
// unchanged as one argument (none when empty). Returns nullptr when the
// program could not be started.
std::unique_ptr<TProcess> LaunchFile(const QString& programPath, const QString& arguments,
                                     QString* error = nullptr);
