/*
 * Moves content files between the server and local disk over HTTP. FetchFile handles one file: an
 * optional HEAD for the size, a GET streamed into a replacing file, size checks, then commit.
 * TDownloadBatch turns items into steps when it is constructed, and Run fetches and unpacks those
 * steps in order, stopping at the first failure. Both upload forms build multipart parts and send
 * them through PerformUpload in one POST. Progress and stopping go through the listener's
 * callbacks and its cancel flag.
 */
#include "net/Transfer.h"

#include "net/ApiClient.h"
#include "net/Params.h"
#include "platform/CodePage.h"
#include "platform/SafeFile.h"
#include "store/Addressing.h"
#include "store/FileUtils.h"
#include "store/Packages.h"

#include <QFileInfo>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// A listener without a cancel flag never cancels. The flag is read anew each time a progress or
// sink callback asks whether to go on.
bool Cancelled(const TTransferListener& listener) {
    return listener.cancel && listener.cancel->load();
}

// Keys are shown unsigned, so a key of -1 reads 4294967295 in the item texts.
QString Unsigned(qint32 key) {
    return QString::number(static_cast<quint32>(key));
}

// The status text arrives as raw bytes and is read as UTF-8.
QString HttpErrorText(const THttpResponse& response) {
    return ProtocolErrorText(response.status, QString::fromUtf8(response.statusText));
}

} // namespace

// The HEAD, the GET and the upload POST all send these same headers.
QList<QPair<QByteArray, QByteArray>> TransferRequestHeaders() {
    return {
        {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
        {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
    };
}

QString TransferFailureText(const THttpResponse& response) {
    // Failure kinds with a text of their own return it at once; a refused redirect also appends
    // the transport's text.
    switch (response.failure) {
    case THttpFailure::Connect:
        return u"서버에 연결할 수 없습니다. 네트워크 연결을 확인하세요."_s;
    case THttpFailure::Tls:
        return QString::fromUtf8(kUntrustedServerText);
    case THttpFailure::Timeout:
        return u"서버가 응답하지 않아 파일 전송을 중단했습니다."_s;
    case THttpFailure::Cancelled:
        return u"파일 전송이 취소되었습니다."_s;
    case THttpFailure::Deadline:
        return u"서버가 제시간에 응답을 마치지 않아 파일 전송을 중단했습니다."_s;
    case THttpFailure::TooLarge:
        return u"서버의 응답이 너무 커서 받지 않았습니다."_s;
    case THttpFailure::Redirect:
        return u"서버가 요청을 허용되지 않은 곳으로 넘기려 하여 파일 전송을 중단했습니다.\r\n"_s +
               response.errorText;
    // None and Other fall through to the general text, with the transport's error text on a second
    // line when it has one.
    case THttpFailure::None:
    case THttpFailure::Other:
        break;
    }
    QString text = u"파일 전송 중 오류가 발생했습니다."_s;
    if (!response.errorText.isEmpty()) {
        text += u"\r\n"_s + response.errorText;
    }
    return text;
}

TFetchResult FetchFile(const QString& url, const QString& localPath, const THttpOptions& options,
                       const TTransferListener& listener, bool announceSize) {
    TFetchResult result;
    // The start time is taken before the HEAD so that the GET's deadline can be shortened by the
    // time the HEAD used.
    const auto start = std::chrono::steady_clock::now();
    // The sizes are ignored; this callback only answers whether to go on.
    const auto keepGoing = [&listener](qint64, qint64) { return !Cancelled(listener); };
    // The HEAD and the GET share one connection.
    THttpConnection connection;

    // The size the HEAD request announced; -1 when unknown.
    qint64 announced = -1;
    // Without announceSize no HEAD is sent and announced stays -1, so only the GET's own
    // Content-Length is checked.
    if (announceSize) {
        THttpRequest head;
        head.method = "HEAD";
        head.url = url;
        head.headers = TransferRequestHeaders();
        head.downloadProgress = keepGoing;
        head.cancel = listener.cancel;
        const THttpResponse response = connection.Perform(head, options);
        // The file has not been opened yet, so a HEAD failure leaves nothing on disk.
        if (!response.transported()) {
            result.cancelled = response.failure == THttpFailure::Cancelled;
            result.errorText = TransferFailureText(response);
            return result;
        }
        // An error status on the HEAD, such as 404, ends the fetch with that status, so callers
        // can tell a missing file from other failures.
        if (response.isErrorStatus()) {
            result.status = response.status;
            result.errorText = HttpErrorText(response);
            return result;
        }
        announced = response.contentLength;
    }
    if (listener.fileStarted) {
        // An unknown size of -1 is reported as 0.
        listener.fileStarted(std::max<qint64>(0, announced));
    }

    const QString folder = QFileInfo(localPath).absolutePath();
    // Fetched files can be fetched again: written under a temporary name and
    // renamed when complete, without forcing them to disk first.
    TReplacingFile file(localPath);
    // The folder is created before the file is opened; either failure gives the same cannot-save
    // text.
    if (!ForceFolder(folder) || !file.open()) {
        result.errorText = u"파일을 저장할 수 없습니다: %1"_s.arg(localPath);
        return result;
    }
    bool writeFailed = false;
    bool overLong = false;
    qint64 written = 0;
    // The size the GET response announces, once it is known.
    qint64 expected = std::max<qint64>(0, announced);
    THttpRequest get;
    get.method = "GET";
    get.url = url;
    get.headers = TransferRequestHeaders();
    get.cancel = listener.cancel;
    // Progress is reported per piece written, which follows the bytes more
    // closely than the transport's own progress calls.
    get.sink = [&](const char* data, size_t size) {
        // The piece is counted before the check, so any piece that crosses the announced size is
        // refused whole. With 100 announced and pieces of 60 and 50, the second piece makes 110
        // and none of it is written.
        written += static_cast<qint64>(size);
        // More than the HEAD request announced: nothing more is written.
        if (announced >= 0 && written > announced) {
            overLong = true;
            return false;
        }
        // Returning false asks the transport to stop; the flag records that the cause was local.
        if (!file.write(data, static_cast<qint64>(size))) {
            writeFailed = true;
            return false;
        }
        if (listener.bytesMoved) {
            listener.bytesMoved(written, expected);
        }
        // Cancelling is checked after each piece is written and reported.
        return !Cancelled(listener);
    };
    // expected begins as the HEAD size and is replaced once the GET reports a total above zero, so
    // the total given to bytesMoved can change during the download.
    get.downloadProgress = [&listener, &expected](qint64, qint64 total) {
        if (total > 0) {
            expected = total;
        }
        return !Cancelled(listener);
    };
    // The HEAD and the GET share the deadline.
    THttpOptions getOptions = options;
    // Example: a 30-second deadline with 4 seconds spent on the HEAD leaves 26 seconds for the
    // GET. At least 1 second is kept, because the condition here treats 0 as having no deadline.
    if (options.deadlineSeconds > 0) {
        const auto spent = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
        getOptions.deadlineSeconds = std::max(1, options.deadlineSeconds - static_cast<int>(spent.count()));
    }
    const THttpResponse response = connection.Perform(get, getOptions);
    // The local flags are checked before the response. A stop asked for by the sink would
    // otherwise be reported only as a transport failure, without its real reason.
    if (writeFailed) {
        file.cancel();
        result.errorText = u"파일을 저장할 수 없습니다: %1"_s.arg(localPath);
        return result;
    }
    // Each mismatch cancels the temporary file and reports the bytes received against the size
    // that was announced.
    const auto sizeMismatch = [&](qint64 size) {
        file.cancel();
        result.errorText =
            u"받은 파일의 크기가 서버가 알린 크기와 다릅니다 (%1 / %2바이트)."_s.arg(written).arg(size);
        return result;
    };
    if (overLong) {
        return sizeMismatch(announced);
    }
    if (!response.transported()) {
        file.cancel();
        result.cancelled = response.failure == THttpFailure::Cancelled;
        result.errorText = TransferFailureText(response);
        return result;
    }
    // An error body may already have reached the temporary file; cancel drops it before the status
    // is reported.
    if (response.isErrorStatus()) {
        file.cancel();
        result.status = response.status;
        result.errorText = HttpErrorText(response);
        return result;
    }
    // A body cut short is complete only in appearance: its size must be the
    // one the GET response and the HEAD request announced, when they did.
    if (response.contentLength >= 0 && written != response.contentLength) {
        // Example: Content-Length is 1000 but the connection closed after 800 bytes; written is
        // 800, so the file is discarded.
        return sizeMismatch(response.contentLength);
    }
    // This also catches a short body when the GET gave no length but the HEAD did.
    if (announced >= 0 && written != announced) {
        return sizeMismatch(announced);
    }
    result.bytes = file.size();
    // The result becomes ok only after commit succeeds; until then the body sits under the
    // temporary name.
    if (!file.commit()) {
        result.errorText = u"파일을 저장할 수 없습니다: %1"_s.arg(localPath);
        return result;
    }
    result.ok = true;
    return result;
}

// ---- Download batches ------------------------------------------------------

QString DownloadTitle(TFileType kind) {
    // The preview and exam-image kinds are not batch-downloaded and get an empty title.
    switch (kind) {
    case TFileType::alLecture:
        return u"강의 파일을 다운로드 중 입니다."_s;
    case TFileType::alExam:
        return u"문제 파일을 다운로드 중 입니다."_s;
    case TFileType::alExamText:
        return u"지문 파일을 다운로드 중 입니다."_s;
    case TFileType::alConcept:
        return u"개념 설명 파일을 다운로드 중 입니다."_s;
    case TFileType::alFile:
        return u"프로그램 파일을 다운로드 중 입니다."_s;
    case TFileType::alPreview:
    case TFileType::alExamImage:
        break;
    }
    return {};
}

int DownloadTotal(TFileType kind, const TDownloadList& items) {
    const int count = static_cast<int>(items.size());
    switch (kind) {
    case TFileType::alLecture:
        // Each lecture counts as two files, so 3 lectures give a total of 6.
        return count * 2;
    case TFileType::alExam:
    case TFileType::alExamText: {
        int passages = 0;
        for (const TDownloadItem& item : items) {
            // An exam with a passage counts as two files: 3 exams, 2 of them with an examtext_key,
            // give 5.
            if (const auto* exam = std::get_if<TExamInfo>(&item); exam && exam->examtext_key > 0) {
                ++passages;
            }
        }
        return count + passages;
    }
    case TFileType::alConcept:
    case TFileType::alFile:
        return count;
    case TFileType::alPreview:
    case TFileType::alExamImage:
        break;
    }
    return 0;
}

QString DownloadTotalText(int position, int total) {
    return u"총 %1 / %2 파일 다운로드중.."_s.arg(position).arg(total);
}

// The title and total come from the kind and items in the initializer list. Plan then fills
// m_steps, so the steps exist as soon as the batch is constructed.
TDownloadBatch::TDownloadBatch(TFileType kind, const TDownloadList& items, bool print, const QString& baseUrl,
                               const TFolderLayout& layout, const TSettings& settings)
    : m_kind(kind), m_title(DownloadTitle(kind)), m_total(DownloadTotal(kind, items)) {
    Plan(items, print, baseUrl, layout, settings);
}

void TDownloadBatch::Plan(const TDownloadList& items, bool print, const QString& baseUrl,
                          const TFolderLayout& layout, const TSettings& settings) {
    // package builds one unpacking step. print chooses the print-package URL, and the local path
    // and password also depend on print.
    const auto package = [&](qint32 key, const QString& contentType, const QString& failureText,
                             const QString& fetchFailedText) {
        TDownloadStep step;
        step.url =
            print ? GetPrintPackageUrl(baseUrl, key, contentType) : GetPackageUrl(baseUrl, key, contentType);
        step.localPath = layout.GetLocalPackagePath(key, contentType, print);
        step.unpack = true;
        step.password = GetPackagePassword(settings, contentType, print);
        step.maxUnpackedBytes = MaxUnpackedBytes(settings);
        step.failureText = failureText;
        step.fetchFailedText = fetchFailedText;
        m_steps.push_back(step);
    };
    // m_kind decides which alternative is read from each item; an item holding another alternative
    // adds no step.
    for (const TDownloadItem& item : items) {
        switch (m_kind) {
        case TFileType::alExam:
            if (const auto* exam = std::get_if<TExamInfo>(&item)) {
                const QString text = u"%1 문항은 없는 문항입니다."_s.arg(Unsigned(exam->exam_key));
                const QString failed = u"%1 문항의 파일을 받지 못했습니다."_s.arg(Unsigned(exam->exam_key));
                // The passage package is queued before its exam and uses the exam's texts, so a
                // missing passage is reported by the exam's key.
                if (exam->examtext_key > 0) {
                    package(exam->examtext_key, u"examtext"_s, text, failed);
                }
                package(exam->exam_key, u"exam"_s, text, failed);
            }
            break;
        case TFileType::alExamText:
            // For alExamText, an exam without a passage key adds nothing.
            if (const auto* exam = std::get_if<TExamInfo>(&item); exam && exam->examtext_key > 0) {
                package(exam->examtext_key, u"examtext"_s,
                        u"%1 지문은 없는 지문입니다."_s.arg(Unsigned(exam->examtext_key)),
                        u"%1 지문의 파일을 받지 못했습니다."_s.arg(Unsigned(exam->examtext_key)));
            }
            break;
        case TFileType::alConcept:
            if (const auto* conceptInfo = std::get_if<TConceptInfo>(&item)) {
                package(conceptInfo->concept_key, u"concept"_s,
                        u"%1 개념은 없는 개념입니다."_s.arg(Unsigned(conceptInfo->concept_key)),
                        u"%1 개념의 파일을 받지 못했습니다."_s.arg(Unsigned(conceptInfo->concept_key)));
            }
            break;
        case TFileType::alLecture:
            if (const auto* lecture = std::get_if<TLectureDownInfo>(&item)) {
                TDownloadStep step;
                // Lecture files are not unpacked and have no password; they go to the item's own
                // download path.
                step.url = GetLectureFileUrl(baseUrl, lecture->lecture_key, lecture->content_type, u"ryx"_s);
                step.localPath = lecture->download_path;
                step.failureText = u"%1 강의는 없는 강의입니다."_s.arg(Unsigned(lecture->lecture_key));
                step.fetchFailedText = u"%1 강의 파일을 받지 못했습니다."_s.arg(Unsigned(lecture->lecture_key));
                m_steps.push_back(step);
            }
            break;
        case TFileType::alFile:
            if (const auto* file = std::get_if<TDownloadFile>(&item)) {
                TDownloadStep step;
                step.url = file->url;
                step.localPath = file->localPath;
                step.unpack = true;
                step.maxUnpackedBytes = MaxUnpackedBytes(settings);
                // Program files are named in their texts by the local file name rather than by a
                // key.
                step.failureText = u"%1 파일은 없는 파일입니다."_s.arg(QFileInfo(file->localPath).fileName());
                step.fetchFailedText = u"%1 파일을 받지 못했습니다."_s.arg(QFileInfo(file->localPath).fileName());
                m_steps.push_back(step);
            }
            break;
        case TFileType::alPreview:
        case TFileType::alExamImage:
            break;
        }
    }
}

// Run resets its count and texts so a batch can run again. Every step is fetched again on a rerun,
// including those that completed before.
bool TDownloadBatch::Run(const THttpOptions& options, const TTransferListener& listener) {
    m_completed = 0;
    m_errorText.clear();
    m_detailText.clear();
    for (const TDownloadStep& step : m_steps) {
        QString detail;
        // An empty local path fails the step without any request, with the folder text as the
        // reason.
        if (step.localPath.isEmpty()) {
            detail = u"파일을 저장할 폴더를 만들 수 없습니다."_s;
        } else {
            // announceSize keeps its default, so each file is preceded by a HEAD.
            const TFetchResult fetched = FetchFile(step.url, step.localPath, options, listener);
            if (!fetched.ok) {
                detail = fetched.errorText;
                // Only a file the server does not have makes the item
                // missing; a stopped transfer says so, any other failure
                // that the file did not arrive, and why.
                if (fetched.cancelled) {
                    m_errorText = detail;
                } else if (fetched.status != 404 && fetched.status != 410) {
                    // Every status except 404 and 410 gets the fetch-failed text here; those two
                    // leave m_errorText empty so failureText fills it below.
                    m_errorText = step.fetchFailedText + u"\r\n"_s + detail;
                }
            } else if (step.unpack) {
                QString unzipError;
                // When unpacking fails without a reason, a generic text naming the package path is
                // used.
                if (!UnzipPackage(step.localPath, step.password, true, &unzipError, step.maxUnpackedBytes)) {
                    // The file is there but cannot be unpacked: its own reason is shown.
                    detail = unzipError.isEmpty() ? u"압축을 풀 수 없습니다: %1"_s.arg(step.localPath)
                                                  : unzipError;
                    m_errorText = detail;
                }
            }
        }
        // Any detail ends the run: m_errorText falls back to the step's failureText, m_detailText
        // keeps the exact reason, and m_completed stays at the number of steps done before.
        if (!detail.isEmpty()) {
            if (m_errorText.isEmpty()) {
                m_errorText = step.failureText;
            }
            m_detailText = detail;
            return false;
        }
        // totalChanged reports the steps done so far against m_total.
        ++m_completed;
        if (listener.totalChanged) {
            listener.totalChanged(m_completed, m_total);
        }
    }
    return true;
}

// ---- Uploads ---------------------------------------------------------------

QByteArray UploadFileField(TFileType kind) {
    // Only the five batch kinds have fields; an empty result makes UploadMultipart refuse the
    // kind.
    switch (kind) {
    case TFileType::alLecture:
        return "pLectureFile";
    case TFileType::alExam:
        return "pExamFileList";
    case TFileType::alExamText:
        return "pExamTextFileList";
    case TFileType::alConcept:
        return "pConceptFileList";
    case TFileType::alFile:
        return "pFileList";
    case TFileType::alPreview:
    case TFileType::alExamImage:
        break;
    }
    return {};
}

QByteArray UploadDescriptionField(TFileType kind) {
    switch (kind) {
    case TFileType::alLecture:
        return "pLectureInfo";
    case TFileType::alExam:
        return "pExamInfo";
    case TFileType::alExamText:
        return "pExamTextInfo";
    case TFileType::alConcept:
        return "pConceptInfo";
    case TFileType::alFile:
        return "pFileInfo";
    case TFileType::alPreview:
    case TFileType::alExamImage:
        break;
    }
    return {};
}

QString UploadTotalText(int position, int total) {
    return u"총 %1 / %2 파일 업로드중.."_s.arg(position).arg(total);
}

namespace {

// One multipart POST of the parts; files are checked to exist first.
TUploadResult PerformUpload(const QString& url, QList<THttpFormPart> parts, int fileCount,
                            const THttpOptions& options, const TTransferListener& listener) {
    TUploadResult result;
    // Every file part is checked before anything is sent, so a missing file fails without a
    // request. Parts without a file path are not checked.
    for (const THttpFormPart& part : parts) {
        if (!part.filePath.isEmpty() && !QFileInfo(part.filePath).isFile()) {
            result.errorText = u"올릴 파일이 없습니다: %1"_s.arg(part.filePath);
            return result;
        }
    }
    THttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = TransferRequestHeaders();
    request.parts = std::move(parts);
    // Upload progress passes the transport's done and total to bytesMoved and lets cancelling stop
    // the send.
    request.uploadProgress = [&listener](qint64 done, qint64 total) {
        if (listener.bytesMoved) {
            listener.bytesMoved(done, total);
        }
        return !Cancelled(listener);
    };
    request.downloadProgress = [&listener](qint64, qint64) { return !Cancelled(listener); };
    request.cancel = listener.cancel;
    if (listener.fileStarted) {
        // fileStarted gets 0 because no size is computed here for the whole body.
        listener.fileStarted(0);
    }
    const THttpResponse response = PerformHttp(request, options);
    if (!response.transported()) {
        result.cancelled = response.failure == THttpFailure::Cancelled;
        result.errorText = TransferFailureText(response);
        return result;
    }
    // This is reported once the server has answered, even with an error status, always as position
    // 1: for 3 files, (1, 3).
    if (listener.totalChanged) {
        // The whole request is one transfer.
        listener.totalChanged(1, fileCount);
    }
    if (response.isErrorStatus()) {
        result.status = response.status;
        result.errorText = HttpErrorText(response);
        return result;
    }
    result.ok = true;
    result.reply = response.body;
    return result;
}

} // namespace

TUploadResult UploadMultipart(const QString& url, TFileType kind, const QByteArray& descriptionJson,
                              const QStringList& files, const THttpOptions& options,
                              const TTransferListener& listener) {
    // Only the file field is checked; both fields are filled for the same kinds.
    const QByteArray fileField = UploadFileField(kind);
    const QByteArray descriptionField = UploadDescriptionField(kind);
    if (fileField.isEmpty()) {
        TUploadResult result;
        result.errorText = u"이 종류의 파일은 올릴 수 없습니다."_s;
        return result;
    }
    QList<THttpFormPart> parts;
    for (const QString& path : files) {
        // Each file gets its own part under the same field name, and the description part comes
        // after all of them.
        parts.append(THttpFormPart::File(fileField, path));
    }
    parts.append(THttpFormPart::Text(descriptionField, descriptionJson));
    return PerformUpload(url, std::move(parts), static_cast<int>(files.size()), options, listener);
}

bool IsVxUploadKind(TFileType kind) {
    return kind == TFileType::alLecture || kind == TFileType::alExam || kind == TFileType::alPreview ||
           kind == TFileType::alExamImage;
}

QList<THttpFormPart> VxUploadParts(const QStringList& fields, const QStringList& files) {
    QList<THttpFormPart> parts;
    for (const QString& path : files) {
        parts.append(THttpFormPart::File("file", path));
    }
    for (const QString& field : fields) {
        // Only the first "=" splits, so "a=b=c" gives the name "a" and the value "b=c".
        const qsizetype equals = field.indexOf(u'=');
        if (equals < 0) {
            continue;
        }
        THttpFormPart part;
        part.name = field.left(equals).toUtf8();
        // The name is sent as UTF-8 while the value is converted to code page 949.
        part.data = ToCodePage949(field.mid(equals + 1));
        part.contentType = "text/plain; charset=EUC-KR";
        part.transferEncoding = "binary";
        parts.append(std::move(part));
    }
    return parts;
}

TUploadResult UploadVxMultipart(const QString& url, TFileType kind, const QStringList& fields,
                                const QStringList& files, const THttpOptions& options,
                                const TTransferListener& listener) {
    // alPreview and alExamImage are accepted here although UploadFileField gives them no field,
    // because these parts use the fixed "file" field instead.
    if (!IsVxUploadKind(kind)) {
        TUploadResult result;
        result.errorText = u"이 종류의 파일은 올릴 수 없습니다."_s;
        return result;
    }
    // fileCount counts only the files, not the text parts, and goes to totalChanged.
    return PerformUpload(url, VxUploadParts(fields, files), static_cast<int>(files.size()), options, listener);
}
