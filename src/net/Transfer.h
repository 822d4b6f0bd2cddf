#pragma once

#include "model/CodeTables.h"
#include "model/Records.h"
#include "net/HttpTransport.h"
#include "platform/Settings.h"
#include "store/FolderLayout.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <variant>
#include <vector>

// Content files moving between the server's file area and the local store:
// one file fetched, a batch of packages fetched and unpacked, files uploaded
// in one multipart request. Everything here runs on whatever thread calls it
// and reports progress through a listener; the dialogs put it on a worker
// thread.

// What a transfer reports while it runs, on the thread that runs it. Every
// member may be left empty.
struct TTransferListener {
    // A file begins; its announced size (0 when unknown).
    std::function<void(qint64 announcedSize)> fileStarted;
    // Bytes moved so far of the current file or request, and the expected
    // total (0 when unknown). Called often: keep it cheap.
    std::function<void(qint64 done, qint64 total)> bytesMoved;
    // The batch: position and total number of files.
    std::function<void(int position, int total)> totalChanged;
    // When set and true, the transfer stops as soon as it can.
    const std::atomic<bool>* cancel = nullptr;
};

// The request headers of file transfers.
QList<QPair<QByteArray, QByteArray>> TransferRequestHeaders();

// The text shown for a transfer that ended without an HTTP status (no
// connection, untrusted certificate, time-out, ...).
QString TransferFailureText(const THttpResponse& response);

struct TFetchResult {
    bool ok = false;
    // The HTTP status when the server answered with an error status.
    int status = 0;
    // Why it failed: the protocol-error text for an HTTP error status, a
    // transport or local write failure otherwise.
    QString errorText;
    // The listener's cancel flag stopped it.
    bool cancelled = false;
    qint64 bytes = 0;
};

// Fetches url into localPath (its folder is created). With announceSize a
// HEAD request first tells the size, which fileStarted reports. The body is
// streamed into a temporary file beside the target, which takes the
// target's name only once it is complete: a failed or interrupted download
// never leaves a partial file under that name, and an existing file stays as
// it was. Complete means as long as the GET response's Content-Length and
// the size the HEAD request announced, when they are given: a body cut short
// or running longer fails.
TFetchResult FetchFile(const QString& url, const QString& localPath, const THttpOptions& options,
                       const TTransferListener& listener = {}, bool announceSize = true);

// ---- Download batches ------------------------------------------------------

// A file to fetch and unpack where it lies (program files).
struct TDownloadFile {
    QString url;
    QString localPath;
};

// One item of a download batch; which alternative is used depends on the
// kind: TExamInfo for alExam and alExamText (its exam_key and examtext_key),
// TConceptInfo for alConcept, TLectureDownInfo for alLecture, TDownloadFile
// for alFile. An item that does not fit the kind is skipped.
using TDownloadItem = std::variant<TExamInfo, TConceptInfo, TLectureDownInfo, TDownloadFile>;
using TDownloadList = std::vector<TDownloadItem>;

// One file of a batch.
struct TDownloadStep {
    QString url;
    QString localPath;
    // Unpacked into its own folder after the fetch, then deleted.
    bool unpack = false;
    QString password;
    // The most bytes the package may unpack to (the settings' limit).
    qint64 maxUnpackedBytes = 0;
    // What the user is told when the server has no such file (404).
    QString failureText;
    // What the user is told when the file exists but did not arrive whole
    // (cut short, an error status, no connection); the reason follows it.
    QString fetchFailedText;
};

// "문제 파일을 다운로드 중 입니다." and the other titles; empty for a kind
// that is not downloaded.
QString DownloadTitle(TFileType kind);
// The batch total shown by the total bar.
int DownloadTotal(TFileType kind, const TDownloadList& items);
// "총 %d / %d 파일 다운로드중.."
QString DownloadTotalText(int position, int total);

// The files of a batch in the order they are fetched, with their URLs, local
// paths and unpacking, and the batch run itself: one file after the other,
// stopping at the first failure. Files completed before a failure stay.
class TDownloadBatch {
public:
    // baseUrl: the content server's base URL. Local package folders are
    // created here.
    TDownloadBatch(TFileType kind, const TDownloadList& items, bool print, const QString& baseUrl,
                   const TFolderLayout& layout, const TSettings& settings);

    TFileType kind() const { return m_kind; }
    const QString& title() const { return m_title; }
    int total() const { return m_total; }
    const std::vector<TDownloadStep>& steps() const { return m_steps; }

    // True when every file was fetched (and unpacked). totalChanged reports
    // the number of files done after each one.
    bool Run(const THttpOptions& options, const TTransferListener& listener);

    // After a failed run: the text for the user (the failed item's when its
    // file could not be had; the reason itself when the file arrived but
    // could not be unpacked, or the transfer was stopped), and what exactly
    // went wrong.
    const QString& errorText() const { return m_errorText; }
    const QString& detailText() const { return m_detailText; }
    int completed() const { return m_completed; }

private:
    void Plan(const TDownloadList& items, bool print, const QString& baseUrl, const TFolderLayout& layout,
              const TSettings& settings);

    TFileType m_kind;
    QString m_title;
    int m_total = 0;
    std::vector<TDownloadStep> m_steps;
    QString m_errorText;
    QString m_detailText;
    int m_completed = 0;
};

// ---- Uploads ---------------------------------------------------------------

// The field names of an upload: one file part per file under the file
// field, then the description under the description field. Empty for a
// kind that is not uploaded.
QByteArray UploadFileField(TFileType kind);
QByteArray UploadDescriptionField(TFileType kind);
// "총 %d / %d 파일 업로드중.."
QString UploadTotalText(int position, int total);

struct TUploadResult {
    bool ok = false;
    // The listener's cancel flag stopped it.
    bool cancelled = false;
    // The HTTP status when the server answered with an error status.
    int status = 0;
    // The reply body (UTF-8) when ok.
    QByteArray reply;
    QString errorText;
};

// The kinds the school service takes files of.
bool IsVxUploadKind(TFileType kind);

// The school service's multipart body: every file under the field "file",
// then one text part per "name=value" entry, named by the text before the
// first "=" and holding the rest in code page 949 (EUC-KR; characters it
// cannot hold become "?"), typed "text/plain; charset=EUC-KR" with the
// transfer encoding "binary". Entries without "=" are left out.
QList<THttpFormPart> VxUploadParts(const QStringList& fields, const QStringList& files);

// Sends the school service's upload (VxUploadParts) in one POST to url; as
// UploadMultipart otherwise.
TUploadResult UploadVxMultipart(const QString& url, TFileType kind, const QStringList& fields,
                                const QStringList& files, const THttpOptions& options,
                                const TTransferListener& listener = {});

// Sends the files and the description (JSON text, UTF-8) in one multipart
// POST to url. bytesMoved follows the bytes sent; totalChanged is reported
// once the request is done.
TUploadResult UploadMultipart(const QString& url, TFileType kind, const QByteArray& descriptionJson,
                              const QStringList& files, const THttpOptions& options,
                              const TTransferListener& listener = {});
