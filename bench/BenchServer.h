#pragma once

#include "DevServer.h"

#include <QString>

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
