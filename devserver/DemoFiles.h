#pragma once

#include "routes/Routes.h"

#include <filesystem>
#include <string>

namespace devserver {

// Makes a missing file of the demo content on its first request: the
// preview pictures ("<key>-examcard-<kind>.png", "<key>-examzoom-<kind>.png"
// for every answer kind the exam has; "<key>-card-text.png",
// "<key>-zoom-text.png", "<key>-web-text.png" of passages) and the packages
// ("<key>-exam.zip", "<key>-print.zip" of exams; "<key>-text.zip",
// "<key>-print.zip" of passages, with the program's package passwords) and
// the demo lectures' files (DemoLectures.h).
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

} // namespace devserver
