#pragma once

#include "Database.h"

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <string>

namespace devserver {

// What every family of routes works with.
struct ServerContext {
    ServerContext(Database& database, std::string data, std::string files)
        : db(database), dataDir(std::move(data)), filesDir(std::move(files)) {}

    Database& db;
    std::string dataDir;
    // The file area: "/websvr/..." is served from <filesDir>/websvr/...
    std::string filesDir;
    // Asked when a requested file of the area does not exist, before the
    // request is answered with 404. relative is the file's path below
    // filesDir ("websvr/contents/..."), already checked to be a plain path.
    // It may create the file, then returns true. Called on the server's
    // worker threads, several at a time.
    std::function<bool(const std::filesystem::path& relative)> makeMissingFile;
};

inline constexpr char kApiRoot[] = "/application/ruzozuvaz_member";

// One function per family of addresses; each lives in its own file here.
void RegisterLoginRoutes(httplib::Server& server, ServerContext& context);
void RegisterVersionRoutes(httplib::Server& server, ServerContext& context);
void RegisterFileRoutes(httplib::Server& server, ServerContext& context);
void RegisterUploadRoutes(httplib::Server& server, ServerContext& context);
void RegisterCategoryRoutes(httplib::Server& server, ServerContext& context);
void RegisterExamRoutes(httplib::Server& server, ServerContext& context);
void RegisterPassageRoutes(httplib::Server& server, ServerContext& context);
void RegisterLectureRoutes(httplib::Server& server, ServerContext& context);
void RegisterExamUploadRoutes(httplib::Server& server, ServerContext& context);
void RegisterExamInfoRoutes(httplib::Server& server, ServerContext& context);
void RegisterLinkExamRoutes(httplib::Server& server, ServerContext& context);
void RegisterPatternRoutes(httplib::Server& server, ServerContext& context);
void RegisterConceptRoutes(httplib::Server& server, ServerContext& context);
void RegisterSyncRoutes(httplib::Server& server, ServerContext& context);
void RegisterReportRoutes(httplib::Server& server, ServerContext& context);

} // namespace devserver
