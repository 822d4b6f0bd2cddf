#pragma once

#include "Database.h"

namespace devserver {

// The demo's content error reports (Seed.h): reports of the service's users
// about link exams, each assigned to a staff member (the demo user and
// kDemoReportStaffKeys) and in every status, reported over the last three
// years (most of them lately), some with comments of the reporter and the
// staff. Marks the staff as the users who process reports. Added once;
// needs the demo users.
void SeedDemoReports(Database& db);

} // namespace devserver
