#include "Seed.h"

#include "PasswordHash.h"

namespace devserver {

void SeedDemo(Database& db) {
    db.Transaction([&] {
        if (db.Query("SELECT 1 FROM users WHERE user_id = ?", {std::string(kDemoUserId)}).empty()) {
            db.Exec("INSERT INTO users (user_key, user_id, user_name, password) VALUES (?, ?, ?, ?)",
                    {std::int64_t{kDemoUserKey}, std::string(kDemoUserId), std::string(kDemoUserName),
                     HashPassword(kDemoPassword)});
        }
        for (const char* name : {"manager", "ipm", "studybook", "ryxv"}) {
            db.Exec("INSERT OR IGNORE INTO versions (name, version) VALUES (?, ?)",
                    {std::string(name), std::string(kDemoVersion)});
        }
    });
}

} // namespace devserver
