/*
 * Builds the download dialog around a batch made from the session's server URL, layout and
 * settings, shows the batch's title and total, and runs the batch on the worker thread through
 * Work.
 */
#include "net/dialogs/FormHttpDownload.h"

#include <QLabel>
#include <QProgressBar>

using namespace Qt::StringLiterals;

TFormHttpDownload::TFormHttpDownload(TSession& session, TFileType kind, TDownloadList items, bool print,
                                     QWidget* parent)
    : TTransferForm(u"파일 다운로드 관리"_s, u"timerDownload"_s, DownloadTotalText, parent),
      m_options(session.api.fileTransferOptions()),
      m_batch(std::make_unique<TDownloadBatch>(kind, items, print, session.settings.serverUrl, session.layout,
                                               session.settings)) {
    labelTitle->setText(m_batch->title());
    SetTotal(0, m_batch->total());
    gaugeTotal->setFormat(DownloadTotalText(1, m_batch->total()));
}

TFormHttpDownload::~TFormHttpDownload() {
    // Waits for the worker before m_batch and m_options go, as Work reads both.
    StopWork();
}

bool TFormHttpDownload::Work(const TTransferListener& listener, QString& errorText) {
    const bool ok = m_batch->Run(m_options, listener);
    if (!ok) {
        errorText = m_batch->errorText();
    }
    return ok;
}
