/*
 * Wraps the transfer dialogs in modal calls: each builds its form parented to the active window,
 * runs exec and turns the outcome into a bool or a TPostResult. Downloads share RunDownload and
 * differ only in whether the failure text is shown through the prompter or handed back. Content
 * server uploads are read with the JSON envelope. School service uploads are decoded from code
 * page 949, read with the legacy envelope and then checked for an accepted reply.
 */
#include "net/dialogs/TransferDialogs.h"

#include "net/dialogs/FormHttpDownload.h"
#include "net/dialogs/FormHttpUpload.h"

#include "platform/CodePage.h"

#include <QApplication>

namespace {

bool RunDownload(TSession& session, TFileType kind, TDownloadList items, bool print, QString& failureText) {
    TFormHttpDownload form(session, kind, std::move(items), print, QApplication::activeWindow());
    if (form.exec() == QDialog::Accepted) {
        return true;
    }
    // On Rejected the form's error text holds the failure, or the cancellation text when the user
    // stopped before the work began.
    failureText = form.errorText();
    return false;
}

} // namespace

bool DownloadFilesQuietly(TSession& session, TFileType kind, TDownloadList items, QString* failureText) {
    QString failure;
    const bool ok = RunDownload(session, kind, std::move(items), false, failure);
    if (failureText) {
        *failureText = failure;
    }
    return ok;
}

bool DownloadFiles(TSession& session, TFileType kind, TDownloadList items, bool print) {
    QString failure;
    if (RunDownload(session, kind, std::move(items), print, failure)) {
        return true;
    }
    session.prompter.Inform(failure);
    return false;
}

bool DownloadSingle(TSession& session, TDownloadItem item, TFileType kind, bool print) {
    TDownloadList items;
    items.push_back(std::move(item));
    return DownloadFiles(session, kind, std::move(items), print);
}

void UploadFiles(TSession& session, TFileType kind, const QJsonObject& description, const QStringList& files,
                 TPostResult& result, const QString& uploadPath) {
    UploadFiles(session, kind, TOrderedJson(description), files, result, uploadPath);
}

void UploadFiles(TSession& session, TFileType kind, const TOrderedJson& description, const QStringList& files,
                 TPostResult& result, const QString& uploadPath) {
    TFormHttpUpload form(session, kind, description.ToJson(), files, uploadPath, QApplication::activeWindow());
    QByteArray reply;
    if (form.exec() == QDialog::Accepted) {
        reply = form.replyText();
    } else {
        session.prompter.Inform(form.errorText());
        // stoppedByUser is still true here only when a stop was asked and the work did not
        // succeed; the result is then reset instead of parsing an empty reply.
        if (form.stoppedByUser()) {
            // The user stopped it and has been told so; there is no reply to read.
            result = TPostResult();
            return;
        }
    }
    // After a failed upload that was not stopped, reply is still empty, so the parser gives the
    // empty-reply outcome.
    result = ParseJsonEnvelope(reply, session.prompter, session.layout.GetReplyLogPath());
}

void UploadVxFiles(TSession& session, TFileType kind, const QStringList& fields, const QStringList& files,
                   TPostResult& result, const QString& uploadPath, QString* failureText) {
    // Cleared first so every early return leaves an empty result.
    result = TPostResult();
    if (files.isEmpty()) {
        if (failureText) {
            *failureText = QStringLiteral("올릴 파일이 없습니다.");
        }
        return;
    }
    TFormHttpVxUpload form(session, kind, fields, files, uploadPath, QApplication::activeWindow());
    if (form.exec() != QDialog::Accepted) {
        if (failureText) {
            *failureText = form.errorText();
        }
        return;
    }
    // The school service answers in its own code page.
    const QString reply = FromCodePage949(form.replyText());
    result = ParseLegacyEnvelope(reply, session.prompter);
    // A reply the legacy parser accepts still counts only when IsLegacyAccepted agrees.
    if (result.ret && !IsLegacyAccepted(reply)) {
        // Refused, or not the service's reply at all.
        result.ret = false;
        if (failureText) {
            *failureText = result.ret_value.isEmpty() ? QStringLiteral("잘못된 응답입니다.") : result.ret_value;
        }
    }
}
