#include "net/dialogs/FormHttpUpload.h"

#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>

using namespace Qt::StringLiterals;

TFormHttpUpload::TFormHttpUpload(TSession& session, TFileType kind, const QJsonObject& description,
                                 const QStringList& files, const QString& uploadPath, QWidget* parent)
    : TTransferForm(u"파일 업로드 관리"_s, u"timerUpload"_s, UploadTotalText, parent),
      m_options(session.api.httpOptions()), m_url(session.api.Url(uploadPath)), m_kind(kind),
      m_description(QJsonDocument(description).toJson(QJsonDocument::Compact)), m_files(files) {
    labelTitle->setText(u"파일을 업로드 중 입니다."_s);
    const int total = static_cast<int>(m_files.size());
    SetTotal(0, total);
    gaugeTotal->setFormat(UploadTotalText(1, total));
}

TFormHttpUpload::~TFormHttpUpload() {
    StopWork();
}

void TFormHttpUpload::PlaceOnScreen() {
    CentreOnScreen(*this, true);
}

bool TFormHttpUpload::Work(const TTransferListener& listener, QString& errorText) {
    TUploadResult result = UploadMultipart(m_url, m_kind, m_description, m_files, m_options, listener);
    if (!result.ok) {
        errorText = result.errorText;
        return false;
    }
    m_reply = std::move(result.reply);
    return true;
}
