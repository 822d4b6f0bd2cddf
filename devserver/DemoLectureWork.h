#pragma once

#include "Database.h"

#include <QDate>
#include <QString>
#include <vector>

namespace devserver {

// The lectures the demo's makers work on, beside the demo exams' own
// lectures (DemoLectures.h): the demo user's production list, the lectures
// of the lecture screen's landmark folders (Seed.h) and the exams' lecture
// marks that follow from them.

// One lecture of the demo user's production list. Fixed by its position
// alone, so that the local store writer (LocalStore.h) knows the finished
// recordings without the database.
struct DemoProductionLecture {
    qint32 key = 0;
    QString name;
    QString contentType; // "exam" or "concept"
    QString lectureType; // "e-ryx", "c-mp4", ...
    QString status;      // "request", "created", "active" or "-"
    int yearsBack = 0;   // 0: requested this year
    int number = 0;      // its position among the lectures of its year
    int topic = 0;       // the folder of its content (DemoLectureWork.cpp)
    // The seconds its recording's ".dat" says when the recording is finished
    // on the demo user's computer, else -1.
    int recordedSeconds = -1;
};

// Every lecture of the production list, this year's first.
std::vector<DemoProductionLecture> DemoProductionLectures();

// When the lecture was requested, for a list seeded on `today`: this year's
// between 1 January and today, earlier years' spread over their year.
QDateTime DemoRequestTime(const DemoProductionLecture& lecture, const QDate& today);

// The demo makers' lectures: the production list, the mixed folder, the
// folder of many lectures and the collection of a thousand. Added once (after
// the demo exams).
void SeedDemoLectureWork(Database& db);

} // namespace devserver
