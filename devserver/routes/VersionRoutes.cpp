// The version pages of the update check: a form post answered in the legacy
// envelope with the current version text of the manager or of a tool.

#include "Replies.h"
#include "routes/Routes.h"

namespace devserver {

void RegisterVersionRoutes(httplib::Server& server, ServerContext& context) {
    server.Post(R"(/websvr/application/version/([A-Za-z0-9_-]{1,40})_ver\.html)",
                [&context](const httplib::Request& req, httplib::Response& res) {
                    try {
                        const std::string name = req.matches[1];
                        const auto rows = context.db.Query("SELECT version FROM versions WHERE name = ?", {name});
                        if (rows.empty()) {
                            ReplyLegacy(res, false, "unknown program " + name);
                            return;
                        }
                        ReplyLegacy(res, true, AsText(rows[0][0]));
                    } catch (const std::exception& e) {
                        ReplyLegacy(res, false, std::string("server error: ") + e.what());
                    }
                });
}

} // namespace devserver
