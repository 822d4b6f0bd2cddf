#pragma once

#include "DevServer.h"
#include "Seed.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>

// The stand-in server of a benchmark: in this process, on a free loopback
// port, with its data in the folder and no request log; with the demo
// content unless told otherwise. Null, with the reason printed, when it
// does not start.
inline std::unique_ptr<devserver::DevServer> StartBenchServer(const QString& folder, bool demo = true) {
    devserver::DevServerOptions options;
    options.port = 0;
    options.dataDir = folder.toStdString();
    options.seedDemo = demo;
    options.logRequests = false;
    auto server = std::make_unique<devserver::DevServer>(options);
    std::string error;
    if (!server->Start(&error)) {
        std::fprintf(stderr, "the stand-in server did not start: %s\n", error.c_str());
        return nullptr;
    }
    return server;
}

// The command line of the program started against the server, its data in
// the folder, its pictures and tools in the install root; the settings file written there is that of a user who has
// logged in before, so that the login dialog comes up filled in. Empty, with
// the reason printed, when the file cannot be written.
inline QStringList ProgramArguments(const devserver::DevServer& server, const QString& folder,
                                    const QString& installRoot) {
    const QString config = folder + QStringLiteral("/numira-manager.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("[login]\nuser_id=" + QByteArray(devserver::kDemoUserId) +
                   "\npassword=" + QByteArray(devserver::kDemoPassword) + "\n") < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(config));
        return {};
    }
    return {QStringLiteral("--server"),       QString::fromStdString(server.url()),
            QStringLiteral("--ca-file"),      QString::fromStdString(server.caFile()),
            QStringLiteral("--data-root"),    folder + QStringLiteral("/roaming"),
            QStringLiteral("--install-root"), installRoot,
            QStringLiteral("--config"),       config};
}

// The environment of the started program: this one's, on Qt's offscreen
// platform unless QT_QPA_PLATFORM says otherwise.
inline QProcessEnvironment ProgramEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    return environment;
}

