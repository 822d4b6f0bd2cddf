#pragma once

#include "Database.h"

namespace devserver {

// The demo link exams and everything around them: deeper link-exam folders
// for every stage, units of the pattern tree for the revisions 2022 and
// 2015, patterns with their leaders, link exams made from the demo exams
// (some published), and a few exam sets and study books that use them.
// Added once; a database that has them is left alone.
void SeedDemoLinkExams(Database& db);

// A demo folder of one of the trees, with its scope.
struct DemoFolder {
    int key;
    int parent;
    const char* name;
    const char* stage = "";
    const char* grade = "";
    const char* revise = "";
    const char* semester = "";
};

// Adds the folder below its parent (0: at the top), after the parent's
// other folders; a folder of the unit tree ("pat") gets the unit keys of its
// place. False, adding nothing, when its key is taken or its parent is not a
// folder of the family.
bool AddDemoFolder(Database& db, const char* family, const DemoFolder& f);

} // namespace devserver
