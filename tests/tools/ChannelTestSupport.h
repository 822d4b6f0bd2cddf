#pragma once

#include "ScopedEnv.h"
#include "tools/ToolChannel.h"

#include <QString>
#include <atomic>
#include <unistd.h>

// Channel names no other test (or test program running beside this one)
// uses.
struct TTestChannelNames {
    QString mapping;
    QString event;
};

inline TTestChannelNames UniqueChannelNames() {
    static std::atomic<int> counter{0};
    const int n = ++counter;
    const qint64 pid = getpid();
    return {QStringLiteral("numira-test-map-%1-%2").arg(pid).arg(n),
            QStringLiteral("numira-test-evt-%1-%2").arg(pid).arg(n)};
}

inline QString StandinToolPath() {
    return QStringLiteral(NUMIRA_STANDIN_TOOL);
}
