#pragma once

#include "Database.h"

namespace devserver {

inline constexpr char kDemoUserId[] = "mgr";
inline constexpr char kDemoPassword[] = "numira-demo";
inline constexpr char kDemoUserName[] = "김수진";
inline constexpr int kDemoUserKey = 12;

// Adds the demo content that is not there yet; running it again changes
// nothing.
void SeedDemo(Database& db);

} // namespace devserver
