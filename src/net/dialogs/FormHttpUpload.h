#pragma once

#include "net/Session.h"
#include "net/Transfer.h"
#include "net/dialogs/TransferForm.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <functional>

// The upload dialog ("파일 업로드 관리"): sends the files and their JSON
// description to an upload address of the content server in one multipart
// request. Closes with Accepted and the server's reply text, or with
// Rejected and the failure text.
class TFormHttpUpload : public TTransferForm {
    Q_OBJECT
public:
    // uploadPath is appended to the content server's base URL.
    TFormHttpUpload(TSession& session, TFileType kind, const QByteArray& descriptionJson,
                    const QStringList& files, const QString& uploadPath, QWidget* parent = nullptr);
    ~TFormHttpUpload() override;

    const QByteArray& replyText() const { return m_reply; }
    const QString& url() const { return m_url; }

protected:
    // What the worker sends: one request to url.
    using TSend = std::function<TUploadResult(const QString& url, const THttpOptions& options,
                                              const TTransferListener& listener)>;
    TFormHttpUpload(TSession& session, QString url, int fileCount, TSend send, QWidget* parent);

    bool Work(const TTransferListener& listener, QString& errorText) override;
    void PlaceOnScreen() override;

private:
    THttpOptions m_options;
    QString m_url;
    TSend m_send;
    QByteArray m_reply;
};

// The school service's upload dialog: the same window, sending the files
// (each under "file") and the name=value fields (in EUC-KR) to a page of the
// school service.
class TFormHttpVxUpload : public TFormHttpUpload {
    Q_OBJECT
public:
    // uploadPath is appended to the school service's base URL.
    TFormHttpVxUpload(TSession& session, TFileType kind, const QStringList& fields, const QStringList& files,
                      const QString& uploadPath, QWidget* parent = nullptr);
};
