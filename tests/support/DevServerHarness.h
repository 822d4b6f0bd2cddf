#pragma once

#include "DevServer.h"
#include "platform/Settings.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

// The stand-in content server started in-process on a free loopback port,
// with a fresh database and the demo data, plus settings that point the
// program at it and keep its files in a temporary folder.
class TDevServerHarness {
public:
    // adjust may change the options before the server starts.
    explicit TDevServerHarness(const std::function<void(devserver::DevServerOptions&)>& adjust = {});
    ~TDevServerHarness();

    devserver::DevServer& server() { return *m_server; }
    // Server URL and CA file set (and the sister services' addresses when
    // their stand-ins run); the data folder in the temporary folder.
    TSettings settings() const;
    QString tempPath() const { return m_temp.path(); }

private:
    QTemporaryDir m_temp;
    std::unique_ptr<devserver::DevServer> m_server;
};

// Settings whose data folder lives in the given temporary folder, whose
// install folder is the build's, and whose server is the given URL.
TSettings TestSettings(const QString& tempPath, const QString& serverUrl);

// The keys of a folder and its ancestors on the stand-in server, top first.
std::vector<qint32> FolderPathOf(devserver::Database& db, qint64 key);
