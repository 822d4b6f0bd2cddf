#pragma once

#include "routes/Routes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace devserver {

// Makes a missing file of the demo content on its first request: the
// preview pictures ("<key>-examcard-<kind>.png", "<key>-examzoom-<kind>.png"
// for every answer kind the exam has; "<key>-card-text.png",
// "<key>-zoom-text.png", "<key>-web-text.png" of passages) and the packages
// ("<key>-exam.zip", "<key>-print.zip" of exams; "<key>-text.zip",
// "<key>-print.zip" of passages, with the program's package passwords), the
// demo concepts' page pictures ("<key>-zoom-concept.png",
// "<key>-print-concept.png", "...2.png" and on up to their number of pages)
// and packages ("<key>-concept.zip", "<key>-print.zip"), and the demo
// lectures' files (DemoLectures.h).
// relative is the path below the file area's root ("websvr/contents/common/
// exam/d6-001/.../1204001-examcard-obj.png"). The file is written in one
// step, so later requests find a plain file. False for anything else: other
// paths, unknown keys, content that was not seeded as demo content, and
// answer kinds the exam does not have. Safe to call from several threads.
bool MakeDemoFile(const ServerContext& context, const std::filesystem::path& relative);

// Stores an uploaded file as StoreContentFile does, once no demo file of that
// path is being made, so that what was uploaded is what the area serves.
bool StoreUploadedFile(const ServerContext& context, const std::string& folder, const std::string& fileName,
                       const std::string& content, std::string* error = nullptr);

// A ZIP archive of the listed files (name → content), encrypted with the
// password when it is not empty, as bytes. It is assembled in a temporary
// folder below workRoot, removed afterwards.
std::optional<QByteArray> PackFiles(const QString& workRoot, const QString& archiveName, const QString& password,
                                    const QList<std::pair<QString, QByteArray>>& files);

// The text of a document in a demo package: a title line and the lines.
QByteArray DemoDocument(const QString& title, const QStringList& lines);
// What a demo concept's document says about it.
QStringList DemoConceptText(const QString& name);
// The description line ("<key>.dat") a concept's source package carries:
// the concept object (Concepts.h) with "concept_local".
QByteArray DemoConceptDescription(const QJsonObject& concept_);

} // namespace devserver
