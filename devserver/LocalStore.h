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
// "<key>-examzoom-<kind>.png"); one of the exams uses one of the passages;
// concepts ("local_concept/ck-<key>/": description "<key>.dat", source
// package "<key>-concept.zip", and per page "<key>-print-concept.png" and
// "<key>-zoom-concept.png", "...2.png" for page 2).
// For the requested lectures whose recording the demo user has finished
// (Seed.h), it writes what the recording tool leaves in the user's lecture
// upload folder ("lecture/upload/"): the recorded lecture "B<key in nine
// digits>.ryx" (an exam's) or "A<...>.ryx" (a concept's) and its description
// beside it, "B<...>.dat" or "A<...>.dat" (lecture name, content type,
// playing time in seconds, one a line).
//
// An item or recording whose description is there already is left as it
// is, so running it again changes nothing and keeps what the user changed; a
// missing one is written again. Every file is written in one step, the description last.
// Needs a QGuiApplication for the text of the pictures. itemsWritten, when
// given, receives how many items and recordings were written.
bool WriteDemoLocalStore(const QString& roamingFolder, QString* error = nullptr, int* itemsWritten = nullptr);

} // namespace devserver
