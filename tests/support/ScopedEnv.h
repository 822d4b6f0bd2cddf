#pragma once

#include "net/HttpTransport.h"

#include <QByteArray>
#include <QString>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// Sets environment variables for the programs a test starts and puts the old
// values back afterwards, never while a transfer reads them.
class TScopedEnv {
public:
    TScopedEnv() = default;
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;
    ~TScopedEnv() {
        std::unique_lock environment(EnvironmentLock());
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
        std::unique_lock environment(EnvironmentLock());
        qputenv(name, value);
    }

    // Points the stand-in tools at a channel of the test's own.
    void useChannel(const QString& mapping, const QString& event) {
        set("NUMIRA_STANDIN_CHANNEL", mapping.toUtf8());
        set("NUMIRA_STANDIN_EVENT", event.toUtf8());
    }

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};
