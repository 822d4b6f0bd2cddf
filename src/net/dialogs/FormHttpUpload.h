#pragma once

#include "net/Session.h"
#include "net/Transfer.h"
#include "net/dialogs/TransferForm.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

// The upload dialog ("파일 업로드 관리"): sends the files and their JSON
// description to an upload address of the content server in one multipart
// request. Closes with Accepted and the server's reply text, or with
// Rejected and the failure text.
class TFormHttpUpload : public TTransferForm {
    Q_OBJECT
public:
    // uploadPath is appended to the content server's base URL.
    TFormHttpUpload(TSession& session, TFileType kind, const QJsonObject& description,
                    const QStringList& files, const QString& uploadPath, QWidget* parent = nullptr);
    ~TFormHttpUpload() override;

    const QByteArray& replyText() const { return m_reply; }

protected:
    bool Work(const TTransferListener& listener, QString& errorText) override;
    void PlaceOnScreen() override;

private:
    THttpOptions m_options;
    QString m_url;
    TFileType m_kind;
    QByteArray m_description;
    QStringList m_files;
    QByteArray m_reply;
};
