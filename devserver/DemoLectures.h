#pragma once

#include "Database.h"
#include "routes/Routes.h"

#include <QByteArray>
#include <QJsonObject>

#include <filesystem>
#include <optional>

namespace devserver {

// The demo lectures: every demo exam's lecture slots point at real lectures.
// The base lecture of an exam has the key the exam's "base_lecture" names
// (board lectures, picture lectures and a few videos); the detailed and
// summary lectures that the exam counts are added with keys of their own.
// Every lecture is matched to its exam in lecture_matches. Added once.
void SeedDemoLectures(Database& db);

// The columns of a lecture row, in the order LectureObject reads them.
extern const char kLectureColumns[];
// A lecture as the API hands it out.
QJsonObject LectureObject(const Row& row);
// The rows as a JSON array of such objects, written as text (for long lists).
std::string LectureArrayJson(const std::vector<Row>& rows);

// Whether the path (below the file area's root) lies in the lecture folders:
// "websvr/contents/common/lecture/...".
bool IsLectureFilePath(const std::filesystem::path& relative);
// The file of a demo lecture the path names, made on request: the board
// lecture's package "<key>-<content type>.ryx" (encrypted with the lecture
// password, holding "lectureinfo.xml" and the page folders with their
// "pageinfo.xml", "bgimg.png" and data files) and the picture lecture's
// "<key>-<content type>.png". nullopt for anything else, for a lecture
// whose status is "request" (not made yet) and for one whose file was
// uploaded (that file is the only one it has).
std::optional<QByteArray> MakeLectureFile(const ServerContext& context, const std::filesystem::path& relative);

// A recorded lecture's package as the recording tool leaves it, named
// archiveName: three drawn pages of the lecture's name, packed with the
// lecture password. It is assembled in a temporary folder below workRoot.
std::optional<QByteArray> MakeBoardLecturePackage(const QString& workRoot, qint32 key, const QString& name,
                                                  const QString& archiveName);

} // namespace devserver
