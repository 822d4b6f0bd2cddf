#pragma once

#include "net/Session.h"
#include "net/Transfer.h"
#include "net/dialogs/TransferForm.h"

#include <memory>

// The download dialog ("파일 다운로드 관리"): fetches a batch of packages,
// lecture files or program files one after the other, unpacking each
// package where it lies. Closes with Accepted when every file is there, or
// with Rejected and the failed item's text at the first failure.
class TFormHttpDownload : public TTransferForm {
    Q_OBJECT
public:
    TFormHttpDownload(TSession& session, TFileType kind, TDownloadList items, bool print,
                      QWidget* parent = nullptr);
    ~TFormHttpDownload() override;

    const TDownloadBatch& batch() const { return *m_batch; }

protected:
    bool Work(const TTransferListener& listener, QString& errorText) override;

private:
    THttpOptions m_options;
    std::unique_ptr<TDownloadBatch> m_batch;
};
