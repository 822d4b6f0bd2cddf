#pragma once

#include "Database.h"

#include <string>

namespace devserver {

inline constexpr char kDemoUserId[] = "mgr";
inline constexpr char kDemoPassword[] = "numira-demo";
inline constexpr char kDemoUserName[] = "김수진";
inline constexpr int kDemoUserKey = 12;
// The version the demo server announces for the manager and every tool: the
// version of this build, so that the demo starts without an update.
inline constexpr char kDemoVersion[] = NUMIRA_VERSION;

// Adds the demo content that is not there yet (rows in the database, files
// in the file area below filesDir); running it again changes nothing.
void SeedDemo(Database& db, const std::string& filesDir);

} // namespace devserver
