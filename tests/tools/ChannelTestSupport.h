#pragma once

#include "tools/ToolChannel.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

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

// Sets environment variables for the programs a test starts and puts the old
// values back afterwards.
class TScopedEnv {
public:
    TScopedEnv() = default;
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;
    ~TScopedEnv() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second) {
                qputenv(it->first.constData(), *it->second);
            } else {
                qunsetenv(it->first.constData());
            }
        }
    }

    void set(const char* name, const QByteArray& value) {
        std::optional<QByteArray> old;
        if (qEnvironmentVariableIsSet(name)) {
            old = qgetenv(name);
        }
        m_saved.emplace_back(QByteArray(name), std::move(old));
        qputenv(name, value);
    }

    // Points the stand-in tool at the given channel.
    void useChannel(const TTestChannelNames& names) {
        set("NUMIRA_STANDIN_CHANNEL", names.mapping.toUtf8());
        set("NUMIRA_STANDIN_EVENT", names.event.toUtf8());
    }

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

inline QString StandinToolPath() {
    return QStringLiteral(NUMIRA_STANDIN_TOOL);
}
