#pragma once

#include "Database.h"

namespace devserver {

// The demo concepts (Seed.h): the concepts the demo lectures are about, a
// tree of concept folders in the exam tree with concepts of one to three
// pages and lectures at the three levels in every combination, and units of
// the unit tree (revisions 2015 and 2010) with concepts linked to them.
// Added once; a database that has them (even with some of them changed or
// deleted since) is left alone.
void SeedDemoConcepts(Database& db);

} // namespace devserver
