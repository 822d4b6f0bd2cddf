/*
 * Publishes link exams to the school service one sync item at a time and records how each one
 * went. SyncContent and SyncContents both go through Run, which clears the per-run lists
 * m_published and m_failures. Run then lets the host update the converter and pick the lecture
 * metadata, fetches the sync list for the link exams' keys and hands each entry to
 * UploadSyncContent. That method downloads the exam, uploads a lecture (which gives the item its
 * school key), runs the Vx converter, uploads the documents and images, registers the Pelcra
 * lecture and records the sync. Failures go to the day's sync log and m_failures; successes go to
 * m_published.
 */
#include "tools/sync/ContentSync.h"

#include "model/CodeTables.h"
#include "model/JsonRead.h"
#include "net/LectureBackground.h"
#include "net/Params.h"
#include "net/dialogs/TransferDialogs.h"
#include "platform/SafeFile.h"
#include "store/LecturePackage.h"
#include "store/SyncLog.h"
#include "tools/sync/SyncRules.h"

#include <QFile>

#include <algorithm>
#include <iterator>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Replaces target with a copy of source in one step.
bool CopyReplacing(const QString& source, const QString& target) {
    // The whole source is read before anything is written, so a failed open or read leaves the
    // target as it was.
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return false;
    }
    return WriteFileAtomically(target, bytes);
}

// Pairs each link exam's exam key with its link exam key, in list order, for the sync list
// request; the entries must not be null.
std::vector<std::pair<qint32, qint32>> KeysOf(const TViewList<TLinkExamInfo>& linkExams) {
    std::vector<std::pair<qint32, qint32>> keys;
    keys.reserve(linkExams.size());
    for (const TLinkExamInfo* linkExam : linkExams) {
        keys.emplace_back(linkExam->exam_key, linkExam->linkexam_key);
    }
    return keys;
}

} // namespace

// The arguments fill the text as total, failed, then the log path. For example, 2 failures out of
// 5 items reads as 2 of 5 not synced, followed by the log path on its own line.
QString SyncFailureSummary(int failed, int total, const QString& logPath) {
    return u"%1건 중 %2건의 문항을 동기화하지 못했습니다.\n자세한 내용은 동기화 기록을 확인하세요.\n%3"_s.arg(total)
        .arg(failed)
        .arg(logPath);
}

TContentSync::TContentSync(TSession& session, ISyncHost& host) : m_session(session), m_host(host) {}

// Returns 1 only when the single item was published and no failure line at all was logged. A
// Pelcra failure on an item that was still published therefore gives 0.
int TContentSync::SyncContent(TLinkExamInfo& linkExam) {
    if (!Run({&linkExam}, true)) {
        return 0;
    }
    return m_published.size() == 1 && m_failures.isEmpty() ? 1 : 0;
}

// Null entries are dropped before the run. Success needs one published entry per remaining link
// exam and no failure line; for example, three published but one Pelcra failure logged gives
// false.
bool TContentSync::SyncContents(const TViewList<TLinkExamInfo>& linkExams) {
    TViewList<TLinkExamInfo> given;
    std::copy_if(linkExams.begin(), linkExams.end(), std::back_inserter(given),
                 [](const TLinkExamInfo* linkExam) { return linkExam != nullptr; });
    if (given.empty() || !Run(given, false)) {
        return false;
    }
    return m_published.size() == given.size() && m_failures.isEmpty();
}

// Returns false only when the metadata dialog gives nothing or the sync list is unusable. Failures
// of single items still return true and are summed up in a warning.
bool TContentSync::Run(const TViewList<TLinkExamInfo>& linkExams, bool firstOnly) {
    m_published.clear();
    m_failures.clear();
    // linkExams.front() below needs a non-empty list, which both callers ensure.
    const auto keys = KeysOf(linkExams);
    m_host.CheckConverterUpdate();
    // The dialog names the school stage of the (first) link exam.
    std::unique_ptr<TVxMetaInfo> meta = m_host.ShowFormVxMatchCl(SchoolLevelName(linkExams.front()->stage_id));
    if (!meta) {
        return false;
    }
    TPostResult result;
    m_session.api.PostRequest(m_session.api.Url(QString::fromLatin1(VxPaths::SyncList)), SyncListBody(keys),
                              u"json"_s, result, true);
    const TJsonRef list = result.ret ? result.value() : TJsonRef();
    if (!result.ret || !list.isArray() || list.size() == 0) {
        m_session.prompter.Inform(u"잘못된 문항정보입니다."_s);
        return false;
    }
    // With firstOnly the progress count is 1 whatever the list holds, and the loop stops after the
    // first entry.
    const int count = firstOnly ? 1 : static_cast<int>(list.size());
    int total = 0;
    int failed = 0;
    for (const TJsonRef& object : list) {
        // When ItemStarting returns false the run stops, and items not started count in neither
        // total nor failed.
        if (!m_host.ItemStarting(total + 1, count)) {
            break;
        }
        ++total;
        // An item counts as failed when any log line was added while it ran. This includes the
        // Pelcra and sync-record lines that UploadSyncContent logs itself before returning empty.
        const qsizetype linesBefore = m_failures.size();
        const size_t publishedBefore = m_published.size();
        const QString failure = UploadSyncContent(*meta, object);
        if (!failure.isEmpty()) {
            Log(failure);
        }
        if (m_failures.size() > linesBefore) {
            ++failed;
        }
        if (m_published.size() > publishedBefore) {
            // The records learn their school key.
            const auto& [linkexamKey, schoolKey] = m_published.back();
            // Every caller record carrying that link exam key is updated, so duplicates in the
            // list all learn the school key.
            for (TLinkExamInfo* linkExam : linkExams) {
                if (linkExam->linkexam_key == linkexamKey) {
                    linkExam->vx_lecture_key = schoolKey;
                }
            }
        }
        if (firstOnly) {
            break;
        }
    }
    m_host.RunEnded();
    // One warning sums up the run; a run with no failed item shows nothing here.
    if (failed > 0) {
        m_session.prompter.Warn(SyncFailureSummary(failed, total, TodaySyncLogPath(m_session.layout)));
    }
    return true;
}

// Each failure goes both to the day's sync log file and to m_failures, which the callers' success
// checks read.
void TContentSync::Log(const QString& line) {
    AppendSyncLog(m_session.layout, line);
    m_failures << line;
}

// Returns the failure line of the first step that fails, and skips every later step; Run logs that
// line. The Pelcra and sync-record failures are logged here instead, and the method still returns
// empty for them.
QString TContentSync::UploadSyncContent(TVxMetaInfo& meta, const TJsonRef& object) {
    TSyncItem item;
    try {
        item = ReadSyncItem(object, m_session.layout);
    } catch (const TReplyFormatError&) {
        return u"%1 - sync item read fail"_s.arg(JsonInt(object, "linkexam_key"));
    }
    // An item read without an exam is reported like a format error, by the link exam key taken
    // from the raw entry.
    if (!item.exam) {
        return u"%1 - sync item read fail"_s.arg(JsonInt(object, "linkexam_key"));
    }
    const TExamInfo& exam = *item.exam;

    TDownloadList packages;
    packages.push_back(exam);
    if (!DownloadFilesQuietly(m_session, TFileType::alExam, std::move(packages))) {
        return u"%1 - exam file download fail"_s.arg(exam.exam_key);
    }
    QString failure;
    if (!MakeUploadLecture(item, failure)) {
        return failure;
    }
    if (!UploadVxLecture(item, meta)) {
        return u"%1 - lecture upload fail"_s.arg(item.school_key);
    }

    // Runs after the lecture upload because the converter's job carries item.school_key, which
    // only UploadVxLecture sets. An empty answer is passed on as "0".
    const QString answer = m_host.ExecuteChangeVxExam(item);
    const QString heightText = answer.trimmed().isEmpty() ? u"0"_s : answer.trimmed();
    if (!UploadVxExam(item)) {
        return u"%1 - exam file upload fail"_s.arg(item.school_key);
    }
    if (!UploadVxPreview(item)) {
        return u"%1 - preview file upload fail"_s.arg(item.school_key);
    }
    if (!UploadVxExamImage(item)) {
        return u"%1 - examimage file upload fail"_s.arg(item.school_key);
    }
    // The explanation image is uploaded only when the height taken from the converter's answer is
    // above 0.
    if (ExplainHeightOf(heightText) > 0 && !UploadVxExplainImage(item)) {
        return u"%1 - explainimage file upload fail"_s.arg(item.school_key);
    }

    // A failed registration skips the Pelcra conversion; the school key is
    // recorded either way, since the school service has the item now.
    if (AddPelcraLecture(item, meta, heightText)) {
        // Runs only after registration because the passage copy and the converter job use the
        // pelcra_examtext_key that AddPelcraLecture has just set.
        m_host.ExecuteChangePelcraExam(item);
    } else {
        Log(u"%1 - pelcra lecture insert fail"_s.arg(item.school_key));
    }
    // The pair is added only when the sync record was stored; Run reads the last entry to update
    // the caller's records.
    if (AddLinkExamSync(item)) {
        m_published.emplace_back(item.linkexam_key, item.school_key);
    } else {
        Log(u"%1 - linkexam sync record fail"_s.arg(item.linkexam_key));
    }
    return {};
}

// Leaves the lecture to upload at VxUploadLecturePath: a copy of the item's own lecture when it
// has one, otherwise a one-page package. In the second case item.lecture then describes that
// package.
bool TContentSync::MakeUploadLecture(TSyncItem& item, QString& failure) {
    const TFolderLayout& layout = m_session.layout;
    const QString target = VxUploadLecturePath(layout);
    // An earlier item's lecture must never go out with this one.
    QFile::remove(target);
    const TExamInfo& exam = *item.exam;
    if (item.lecture) {
        TDownloadList lectures;
        lectures.push_back(*item.lecture);
        if (!DownloadFilesQuietly(m_session, TFileType::alLecture, std::move(lectures)) ||
            !CopyReplacing(item.lecture->download_path, target)) {
            failure = u"%1 - lecture file download fail"_s.arg(item.lecture->lecture_key);
            return false;
        }
        return true;
    }
    // Without a lecture the item gets a one-page lecture on its zoom picture.
    const QString background =
        FetchLectureBackground(m_session, exam.exam_key, u"exam"_s,
                               ExamAnswerKind(u"exam"_s, exam.obj_option, exam.sbj_option, exam.des_option));
    // An empty background skips packaging, so a failed fetch and a failed packaging end with the
    // same "make fail" line.
    const QString package = background.isEmpty()
                                ? QString()
                                : MakeLecturePackage(layout, m_session.settings, u"exam"_s, background);
    if (package.isEmpty()) {
        failure = u"%1 - lecture file make fail"_s.arg(exam.exam_key);
        return false;
    }
    auto lecture = std::make_unique<TLectureDownInfo>();
    // The made lecture carries the fixed upload key. Its download_path names the package file,
    // which is removed just below.
    lecture->lecture_key = VxFixed::UploadLectureKey;
    lecture->content_type = u"exam"_s;
    lecture->download_path = package;
    item.lecture = std::move(lecture);
    const bool copied = CopyReplacing(package, target);
    // The package is removed whether or not the copy worked, so only the copy at the upload path
    // remains.
    QFile::remove(package);
    if (!copied) {
        failure = u"%1 - lecture file make fail"_s.arg(exam.exam_key);
        return false;
    }
    return true;
}

// Sends one file with its form fields to the given page and reports only whether the call
// succeeded; the reply value is not read.
bool TContentSync::Upload(const QString& page, TFileType kind, const QStringList& fields, const QString& file) {
    TPostResult result;
    UploadVxFiles(m_session, kind, fields, {file}, result, page);
    return result.ret;
}

bool TContentSync::UploadVxLecture(TSyncItem& item, const TVxMetaInfo& meta) {
    TPostResult result;
    UploadVxFiles(m_session, TFileType::alLecture, VxLectureFields(*item.exam, meta.categ_info),
                  {VxUploadLecturePath(m_session.layout)}, result, QString::fromLatin1(VxPaths::LectureUpload));
    if (!result.ret) {
        return false;
    }
    // The reply must hold a positive school key. Zero or below counts as failure even when the
    // call succeeded, and it leaves item.school_key unchanged.
    const qint32 key = SchoolKeyOf(result.ret_value);
    if (key <= 0) {
        return false;
    }
    item.school_key = key;
    return true;
}

// The exam, preview, exam image and explanation image files sit at layout paths keyed by the
// school key; only the preview upload passes true to VxItemFields.
bool TContentSync::UploadVxExam(const TSyncItem& item) {
    return Upload(QString::fromLatin1(VxPaths::ExamUpload), TFileType::alExam, VxItemFields(item.school_key, false),
                  VxExamDocumentPath(m_session.layout, item.school_key));
}

bool TContentSync::UploadVxPreview(const TSyncItem& item) {
    return Upload(QString::fromLatin1(VxPaths::PreviewUpload), TFileType::alPreview,
                  VxItemFields(item.school_key, true), VxPreviewPath(m_session.layout, item.school_key));
}

bool TContentSync::UploadVxExamImage(const TSyncItem& item) {
    return Upload(QString::fromLatin1(VxPaths::ExamImageUpload), TFileType::alPreview,
                  VxItemFields(item.school_key, false), VxExamImagePath(m_session.layout, item.school_key));
}

bool TContentSync::UploadVxExplainImage(const TSyncItem& item) {
    return Upload(QString::fromLatin1(VxPaths::ExplainImageUpload), TFileType::alPreview,
                  VxItemFields(item.school_key, false), VxExplainImagePath(m_session.layout, item.school_key));
}

bool TContentSync::AddPelcraLecture(TSyncItem& item, TVxMetaInfo& meta, const QString& heightText) {
    // meta is shared by every item in the run, so this field is overwritten for each item before
    // PelcraLectureInfo reads it.
    meta.explain_lecture = ExplainLectureState(ExplainHeightOf(heightText));
    QString params = AddStrParam(u"p_process"_s, u"insertLecture"_s, QString());
    params = AddStrParam(u"lecture_info"_s, PelcraLectureInfo(item, meta), params);
    TPostResult result;
    {
        // A failure is this item's log line, not a message box per item.
        TQuietCalls quiet(m_session.api);
        m_session.api.PostRequest(m_session.settings.pelcraServiceUrl + QString::fromLatin1(VxPaths::PelcraServlet),
                                  params, u"form"_s, result, true);
    }
    if (!result.ret || !result.json) {
        return false;
    }
    const TJsonRef key = result.json->root()["examtext_key"];
    // The key must be an integer from 0 to the qint32 maximum; for example, -1 or 2147483648 fails
    // the registration. A 0 passes here, but ExecuteChangePelcraExam then copies no passage, since
    // that needs a key above 0.
    if (!key.isInteger() || key.toInteger() < 0 || key.toInteger() > std::numeric_limits<qint32>::max()) {
        return false;
    }
    item.pelcra_examtext_key = static_cast<qint32>(key.toInteger());
    return true;
}

// Quiet like the Pelcra call, so a failure turns up only as this item's log line in
// UploadSyncContent.
bool TContentSync::AddLinkExamSync(const TSyncItem& item) {
    TPostResult result;
    TQuietCalls quiet(m_session.api);
    m_session.api.PostRequest(m_session.api.Url(QString::fromLatin1(VxPaths::AddLinkExamSync)),
                              AddLinkExamSyncBody(m_session.user.user_key, item.linkexam_key, item.school_key),
                              u"json"_s, result, true);
    return result.ret;
}
