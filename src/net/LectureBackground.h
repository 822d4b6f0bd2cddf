#pragma once

#include "net/Session.h"

#include <QString>

// Fetches the "zoom" preview of an exam, passage or concept (the answer kind
// counts for exams only) as the background picture of a new lecture, into
// the per-user lecture folder, and returns that file's path. On failure the
// result is empty: a missing preview (404) is passed over silently, another
// HTTP error status shows the protocol-error text, any other failure its
// own text. A failed fetch leaves the previous picture as it was. The fetch
// waits as an API call waits (windows painting, the call deadline, a cancel).
QString FetchLectureBackground(TSession& session, qint32 key, const QString& contentType,
                               const QString& answerKind);
