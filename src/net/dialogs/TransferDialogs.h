#pragma once

#include "model/OrderedJson.h"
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
// The same without telling the user: the failure text goes to failureText.
bool DownloadFilesQuietly(TSession& session, TFileType kind, TDownloadList items, QString* failureText = nullptr);
bool DownloadSingle(TSession& session, TDownloadItem item, TFileType kind, bool print = false);

// Sends the files and the description to the upload address (a path below
// the content server's base URL) and reads the reply into result with the
// JSON envelope. When the upload fails its text is shown and result is the
// outcome of an empty reply (ret false); when the user stopped it, only the
// text that says so is shown.
void UploadFiles(TSession& session, TFileType kind, const QJsonObject& description, const QStringList& files,
                 TPostResult& result, const QString& uploadPath);
// The same with a description whose members go in the order given.
void UploadFiles(TSession& session, TFileType kind, const TOrderedJson& description, const QStringList& files,
                 TPostResult& result, const QString& uploadPath);

// The school service's upload: the upload dialog sends the files (each
// under "file") and the name=value fields to the page (a path below the
// school service's base URL), and the reply is read with the legacy
// envelope. Without files nothing is sent and result is the outcome of an
// empty reply. Only an accepted reply ("SERVER_RET = OK") counts as an
// upload here: a refusal ("SERVER_RET = FAIL", its reason in ret_value) or
// text that is no reply of the service gives ret false. A transfer that fails is not
// shown (the caller reports it); its text goes to failureText when given.
void UploadVxFiles(TSession& session, TFileType kind, const QStringList& fields, const QStringList& files,
                   TPostResult& result, const QString& uploadPath, QString* failureText = nullptr);
