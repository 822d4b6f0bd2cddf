#include "net/dialogs/TransferDialogs.h"

#include "net/dialogs/FormHttpDownload.h"
#include "net/dialogs/FormHttpUpload.h"

#include <QApplication>

bool DownloadFiles(TSession& session, TFileType kind, TDownloadList items, bool print) {
    TFormHttpDownload form(session, kind, std::move(items), print, QApplication::activeWindow());
    if (form.exec() == QDialog::Accepted) {
        return true;
    }
    session.prompter.Inform(form.errorText());
    return false;
}

bool DownloadSingle(TSession& session, TDownloadItem item, TFileType kind, bool print) {
    TDownloadList items;
    items.push_back(std::move(item));
    return DownloadFiles(session, kind, std::move(items), print);
}

void UploadFiles(TSession& session, TFileType kind, const QJsonObject& description, const QStringList& files,
                 TPostResult& result, const QString& uploadPath) {
    TFormHttpUpload form(session, kind, description, files, uploadPath, QApplication::activeWindow());
    QByteArray reply;
    if (form.exec() == QDialog::Accepted) {
        reply = form.replyText();
    } else {
        session.prompter.Inform(form.errorText());
        if (form.stoppedByUser()) {
            // The user stopped it and has been told so; there is no reply to read.
            result = TPostResult();
            return;
        }
    }
    result = ParseJsonEnvelope(reply, session.prompter, session.layout.GetReplyLogPath());
}
