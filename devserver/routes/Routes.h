#pragma once

#include "Database.h"

#include <httplib.h>

#include <string>

namespace devserver {

// What every family of routes works with.
struct ServerContext {
    Database& db;
    std::string dataDir;
};

inline constexpr char kApiRoot[] = "/application/ruzozuvaz_member";

void RegisterLoginRoutes(httplib::Server& server, ServerContext& context);

} // namespace devserver
