#pragma once

#include "store/FolderLayout.h"

#include <QString>

// The daily synchronisation log: "<data root>/log/sync_log/<yyyy-MM-dd>.log",
// one line per entry, "<yyyy-MM-dd : hhmmss> --- <message>". Each line goes
// out in a single append, so a crash never leaves half a line. Line breaks
// inside the message become spaces.
// Today's log file.
QString TodaySyncLogPath(const TFolderLayout& layout);

bool AppendSyncLog(const TFolderLayout& layout, const QString& message);
