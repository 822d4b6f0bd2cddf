#pragma once

#include <QString>

namespace devserver {

// Writes the demo user's local content into the manager's per-user folder
// below roamingFolder ("<roamingFolder>/quillfen/numira/1/<user key>"), the
// folder the manager reads when started with --data-root roamingFolder:
// passages that exist only on this computer ("local_examtext/etk-<key>/":
// description "<key>.dat", card picture "<key>-web-text.png", preview
// "<key>-zoom-text.png") and exams ("local_exam/ek-<key>/": "<key>.dat" and,
// for every answer kind the exam has, "<key>-examcard-<kind>.png" and
// "<key>-examzoom-<kind>.png"); one of the exams uses one of the passages.
//
// An item whose description is there already is left as it is, so running
// it again changes nothing and keeps what the user changed; a missing item
// is written again. Every file is written in one step, the description last.
// Needs a QGuiApplication for the text of the pictures. itemsWritten, when
// given, receives how many items were written.
bool WriteDemoLocalStore(const QString& roamingFolder, QString* error = nullptr, int* itemsWritten = nullptr);

} // namespace devserver
