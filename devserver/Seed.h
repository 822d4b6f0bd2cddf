#pragma once

#include "Database.h"

namespace devserver {

inline constexpr char kDemoUserId[] = "mgr";
inline constexpr char kDemoPassword[] = "numira-demo";
inline constexpr char kDemoUserName[] = "김수진";
inline constexpr int kDemoUserKey = 12;
// The version the demo server announces for the manager and every tool: the
// version of this build, so that the demo starts without an update.
inline constexpr char kDemoVersion[] = NUMIRA_VERSION;

// Adds the demo content that is not there yet; running it again changes
// nothing.
void SeedDemo(Database& db);

} // namespace devserver
