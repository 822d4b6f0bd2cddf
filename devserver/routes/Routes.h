#pragma once

#include "Database.h"

#include <httplib.h>

#include <string>

namespace devserver {

// What every family of routes works with.
struct ServerContext {
    Database& db;
    std::string dataDir;
    // The file area: "/websvr/..." is served from <filesDir>/websvr/...
    std::string filesDir;
};

inline constexpr char kApiRoot[] = "/application/ruzozuvaz_member";

// One function per family of addresses; each lives in its own file here.
void RegisterLoginRoutes(httplib::Server& server, ServerContext& context);
void RegisterVersionRoutes(httplib::Server& server, ServerContext& context);
void RegisterFileRoutes(httplib::Server& server, ServerContext& context);
void RegisterUploadRoutes(httplib::Server& server, ServerContext& context);

} // namespace devserver
