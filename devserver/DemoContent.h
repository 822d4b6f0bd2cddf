#pragma once

#include "Database.h"

namespace devserver {

// The demo folders of every family, the demo exams with their passages, twin
// groups and lecture marks. Added once; a database that has them (even with
// some of them changed or deleted since) is left alone.
void SeedDemoContent(Database& db);

} // namespace devserver
