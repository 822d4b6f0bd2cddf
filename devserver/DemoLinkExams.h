#pragma once

#include "Database.h"

namespace devserver {

// The demo link exams and everything around them: deeper link-exam folders
// for every stage, units of the pattern tree for the revisions 2022 and
// 2015, patterns with their leaders, link exams made from the demo exams
// (some published), and a few exam sets and study books that use them.
// Added once; a database that has them is left alone.
void SeedDemoLinkExams(Database& db);

} // namespace devserver
