#pragma once

#include "net/Envelope.h"
#include "net/Session.h"
#include "net/Transfer.h"

#include <QJsonObject>
#include <QStringList>

// Content file transfers with their progress dialogs, shown modally.

// Fetches the items of the kind (packages are unpacked where they land).
// True when every file arrived; otherwise (the user may stop it with close or
// Escape) the failure text is shown and the result is false.
bool DownloadFiles(TSession& session, TFileType kind, TDownloadList items, bool print = false);
bool DownloadSingle(TSession& session, TDownloadItem item, TFileType kind, bool print = false);

// Sends the files and the description to the upload address (a path below
// the content server's base URL) and reads the reply into result with the
// JSON envelope. When the upload fails its text is shown and result is the
// outcome of an empty reply (ret false); when the user stopped it, only the
// text that says so is shown.
void UploadFiles(TSession& session, TFileType kind, const QJsonObject& description, const QStringList& files,
                 TPostResult& result, const QString& uploadPath);
