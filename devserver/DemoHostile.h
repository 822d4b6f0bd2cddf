#pragma once

#include "Database.h"

#include <string>

namespace devserver {

// A server gone bad, on top of the demo content: what a client must survive
// from a server it cannot trust. Every text the lecture, concept and report
// screens show is markup (a picture of this computer's, a link to a local
// file, an endless picture) with a direction override; one folder holds the
// lectures of 100,000 makers, all of whom process error reports too; one
// lecture and one concept have 50 MB names, one open report of the demo
// user a 20-million-character text, a comment of a million characters and
// 400 reporters.
struct HostileOptions {
    // The picture the markup points at: whoever opens it has followed the
    // markup.
    std::string markerPicture = "/tmp/numira-hostile-marker.png";
    int makers = 100000;
    qint64 longNameBytes = 50LL * 1024 * 1024;
    qint64 longReportChars = 20000000;
    qint64 longCommentChars = 1000000;
    int reporters = 400;
};

// Landmarks, found again by name: the folder of many makers (below
// kDemoInnerFolder), and the lecture, concept and report with the long texts.
inline constexpr char kHostileMakersFolderName[] = "제작자가 아주 많은 강의";
struct HostileLandmarks {
    qint64 makersFolder = 0;
    qint64 longLectureFolder = 0;
    qint64 longLecture = 0;
    qint64 longConceptFolder = 0;
    qint64 longConcept = 0;
    qint64 longReport = 0;
};

// Makes the demo server hostile (once: the demo content must be there).
HostileLandmarks MakeDemoHostile(Database& db, const HostileOptions& options);

} // namespace devserver
