#pragma once

#include "tools/ToolChannel.h"

#include <QString>
#include <chrono>

// One job for an authoring tool or a viewer: the channel it is handed over
// on, the program, the job text and the payload file that carries a copy of
// the job.
struct THandOff {
    QString mappingName;
    qsizetype blockSize = kToolBlockSize;
    QString eventName;
    QString programPath;
    QString jobText;
    // Written as the file's only line before the channel opens (editors and
    // viewers); nothing when empty.
    QString payloadPath;
    // Wait until the tool signals or ends (then read its answer); otherwise
    // the tool is started and the call returns at once.
    bool wait = true;
    // A further 500 ms before the channel closes (the exam editor and the
    // converters).
    bool pauseBeforeClose = false;
    std::chrono::milliseconds limit = kToolWaitLimit;

    // A job on one of the program's channels.
    static THandOff On(const TToolChannelInfo& channel, QString programPath, QString jobText);
};

struct THandOffResult {
    // The tool signalled or ended within the limit (a tool started without
    // waiting counts once it has started).
    bool finished = false;
    // What the tool wrote into the answer area (channels with one).
    QString answer;
    // Why the job could not be handed over or the tool not started, in
    // Korean; empty otherwise.
    QString error;
    // How the wait ended (waiting jobs only).
    TToolWaitEnd end = TToolWaitEnd::NotStarted;
};

// The hand-off sequence every launch uses: write the payload file, open the
// channel, put the job text, start the tool and wait for it (or not), read
// the answer, pause where asked, close the channel. A tool started without
// waiting keeps its channel until it signals or ends (a later job on the same
// channel takes it over).
THandOffResult HandOff(const THandOff& job);
