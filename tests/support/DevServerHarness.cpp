#include "DevServerHarness.h"

#include "Content.h"
#include "peers/Peers.h"

#include <gtest/gtest.h>

TDevServerHarness::TDevServerHarness(const std::function<void(devserver::DevServerOptions&)>& adjust) {
    devserver::DevServerOptions options;
    // Port 0 lets the system choose a free port; the port in use is read back through the server's
    // URL.
    options.port = 0;
    options.dataDir = (m_temp.path() + QStringLiteral("/server")).toStdString();
    options.seedDemo = true;
    options.logRequests = false;
    // Runs after the defaults are set, so a test's adjustment overrides them.
    if (adjust) {
        adjust(options);
    }
    m_server = std::make_unique<devserver::DevServer>(options);
    std::string error;
    if (!m_server->Start(&error)) {
        // A start failure is recorded without stopping the test.
        ADD_FAILURE() << "stand-in server did not start: " << error;
    }
}

TDevServerHarness::~TDevServerHarness() { m_server->Stop(); }

TSettings TDevServerHarness::settings() const {
    TSettings s = TestSettings(m_temp.path(), QString::fromStdString(m_server->url()));
    s.caFile = QString::fromStdString(m_server->caFile());
    if (m_server->school() && m_server->pelcra()) {
        s.schoolServiceUrl = QString::fromStdString(m_server->school()->url());
        s.pelcraServiceUrl = QString::fromStdString(m_server->pelcra()->url());
    }
    return s;
}

TSettings TestSettings(const QString& tempPath, const QString& serverUrl) {
    TSettings s = DefaultSettings();
    s.serverUrl = serverUrl;
    s.dataFolder = tempPath + QStringLiteral("/roaming");
    // The program's own pictures, as the build draws them.
    s.installFolder = QStringLiteral(NUMIRA_TEST_SHARE_DIR);
    // Short timeouts keep a stalled request from holding up a test for long.
    s.connectTimeoutSeconds = 5;
    s.stallTimeoutSeconds = 5;
    return s;
}

std::vector<qint32> FolderPathOf(devserver::Database& db, qint64 key) { return devserver::FolderKeyPath(db, key); }
