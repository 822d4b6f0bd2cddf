/*
 * Builds the two upload dialogs on one protected constructor that takes the target URL, the file
 * count and a send function. The public constructors differ only in how they form the URL and
 * which multipart sender their lambda calls. Work runs that function on the worker thread, keeps
 * the reply bytes on success and passes the failure text up otherwise.
 */
#include "net/dialogs/FormHttpUpload.h"

#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>

using namespace Qt::StringLiterals;

TFormHttpUpload::TFormHttpUpload(TSession& session, TFileType kind, const QByteArray& descriptionJson,
                                 const QStringList& files, const QString& uploadPath, QWidget* parent)
    : TFormHttpUpload(session, session.api.Url(uploadPath), static_cast<int>(files.size()),
                      [kind, files, json = descriptionJson](
                          const QString& url, const THttpOptions& options, const TTransferListener& listener) {
                          return UploadMultipart(url, kind, json, files, options, listener);
                      },
                      parent) {}

TFormHttpUpload::TFormHttpUpload(TSession& session, QString url, int fileCount, TSend send, QWidget* parent)
    : TTransferForm(u"파일 업로드 관리"_s, u"timerUpload"_s, UploadTotalText, parent),
      m_options(session.api.fileTransferOptions()), m_url(std::move(url)), m_send(std::move(send)) {
    labelTitle->setText(u"파일을 업로드 중 입니다."_s);
    SetTotal(0, fileCount);
    gaugeTotal->setFormat(UploadTotalText(1, fileCount));
}

TFormHttpUpload::~TFormHttpUpload() {
    // Joins the worker before m_send, m_url and m_options are destroyed.
    StopWork();
}

void TFormHttpUpload::PlaceOnScreen() {
    CentreOnScreen(*this, true);
}

bool TFormHttpUpload::Work(const TTransferListener& listener, QString& errorText) {
    TUploadResult result = m_send(m_url, m_options, listener);
    if (!result.ok) {
        errorText = result.errorText;
        return false;
    }
    m_reply = std::move(result.reply);
    return true;
}

namespace {

// The school service's base URL followed by the page's path.
QString VxUrl(const TSession& session, const QString& uploadPath) {
    QString base = session.settings.schoolServiceUrl;
    // Trailing slashes are dropped, and a path without a leading slash gets one, so base "x//"
    // with path "y" gives "x/y".
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    return base + (uploadPath.startsWith(u'/') ? uploadPath : u'/' + uploadPath);
}

} // namespace

TFormHttpVxUpload::TFormHttpVxUpload(TSession& session, TFileType kind, const QStringList& fields,
                                     const QStringList& files, const QString& uploadPath, QWidget* parent)
    : TFormHttpUpload(session, VxUrl(session, uploadPath), static_cast<int>(files.size()),
                      [kind, fields, files](const QString& url, const THttpOptions& options,
                                            const TTransferListener& listener) {
                          return UploadVxMultipart(url, kind, fields, files, options, listener);
                      },
                      parent) {}
