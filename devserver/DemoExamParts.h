#pragma once

#include "Database.h"

namespace devserver {

// Gives some demo exams tags ("F1" ... "F14") once, when no exam has any.
void SeedDemoExamParts(Database& db);

} // namespace devserver
