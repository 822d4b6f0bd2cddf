#pragma once

#include "Database.h"

namespace devserver {

// The demo folders of every family, the demo exams with their passages, twin
// groups and lecture marks, and a folder of passages of their own. Each part
// is added once; a database that has it (even with some of it changed or
// deleted since) is left alone.
void SeedDemoContent(Database& db);

} // namespace devserver
