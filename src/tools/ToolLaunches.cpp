/*
 * Builds the JSON job texts for the exam editor, the concept editor and the two exam converters,
 * and runs each tool launch through TToolLauncher. Every launch except ExecuteChangePelcraExam
 * first asks the host for the tool's update check. Where needed, the content is made local through
 * the host's downloads before anything is handed off. Job then builds a THandOff with the channel
 * name prefix and the session's wait limit, and HandOff's result goes through Check, which warns
 * the user and says whether the result is usable. Editor answers must pass ReadableAnswer; the Vx
 * converter's answer must be decimal text, with a file as fallback.
 */
#include "tools/ToolLaunches.h"

#include "model/OrderedJson.h"
#include "model/TextUtils.h"
#include "store/FileUtils.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Update identities of the tools: the editors and exam converters are
// updated as "ipm", the study book wizard and the document converter as
// "studybook".
const QString kIpm = u"ipm"_s;
const QString kStudyBook = u"studybook"_s;
// Group and installer kind passed, in that order after the update identity, with every update
// check below.
const QString kCommon = u"common"_s;
const QString kProgramTool = u"ProgramTool"_s;

// Names the user sees in messages about a tool.
const QString kExamEditorName = u"문항 편집기"_s;
const QString kConceptEditorName = u"개념 편집기"_s;
const QString kStudyBookWizardName = u"교재 마법사"_s;
const QString kDocumentConverterName = u"문서 변환기"_s;
const QString kVxConverterName = u"문항 변환기"_s;
const QString kPelcraConverterName = u"Pelcra 문항 변환기"_s;

// Builds the user_info object shared by the editor jobs, with the school key first and the user
// key second; ExamEditorJob appends web_svr after these two.
TOrderedJson UserInfo(const TUserInfo& user) {
    return TOrderedJson::Object({{u"school_key"_s, user.school_key}, {u"user_key"_s, user.user_key}});
}

// Text that a person can read: no control characters and nothing that was
// not valid text in the code page.
bool IsReadable(const QString& text) {
    // Tab is the one control character let through, and a replacement character marks bytes that
    // did not decode. The loop has nothing to check in an empty text, so it counts as readable and
    // ReadableAnswer passes it on without a warning.
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter || (c.category() == QChar::Other_Control && c != u'\t')) {
            return false;
        }
    }
    return true;
}

// Shared by ReadableAnswer and the Vx converter's decimal check, so both warn with the same
// wording for the named tool.
QString UnreadableAnswerText(const QString& toolName) {
    return u"%1 프로그램이 알 수 없는 응답을 보냈습니다."_s.arg(toolName);
}


} // namespace

// A null exam (a new one) gives a job holding only user_info. An existing exam puts exam_info
// first, with its twelve fields in the editor's order.
QString ExamEditorJob(const TExamInfo* exam, const TUserInfo& user, const QString& webServer) {
    TOrderedJson job = TOrderedJson::Object();
    if (exam) {
        job.Add(u"exam_info"_s, TOrderedJson::Object({
                                    {u"exam_key"_s, exam->exam_key},
                                    {u"examtext_key"_s, exam->examtext_key},
                                    {u"exam_name"_s, exam->exam_name},
                                    {u"difficulty"_s, exam->difficulty},
                                    {u"obj_option"_s, exam->obj_option},
                                    {u"sbj_option"_s, exam->sbj_option},
                                    {u"des_option"_s, exam->des_option},
                                    {u"obj_answer"_s, exam->obj_answer},
                                    {u"sbj_answer"_s, exam->sbj_answer},
                                    {u"exam_local"_s, exam->exam_local},
                                    {u"stage_id"_s, exam->stage_id},
                                    {u"examtext_local"_s, exam->examtext_local},
                                }));
    }
    // web_svr is added after the two keys, so it is always the last member of user_info.
    TOrderedJson userInfo = UserInfo(user);
    userInfo.Add(u"web_svr"_s, webServer);
    job.Add(u"user_info"_s, std::move(userInfo));
    return job.ToText();
}

QString ConceptEditorJob(const TConceptInfo* concept_, const TUserInfo& user) {
    // concept_key is always the first member; for a null concept it is 0 and nothing else follows
    // it in concept_info.
    TOrderedJson info = TOrderedJson::Object({{u"concept_key"_s, concept_ ? concept_->concept_key : 0}});
    if (concept_) {
        info.Add(u"concept_name"_s, concept_->concept_name);
        // is_local picks which of the two location words the editor receives, local_concept or
        // concept.
        info.Add(u"concept_local"_s, concept_->is_local ? u"local_concept"_s : u"concept"_s);
    }
    return TOrderedJson::Object({{u"concept_info"_s, std::move(info)}, {u"user_info"_s, UserInfo(user)}})
        .ToText();
}

// A null exam is read as a default-constructed TExamInfo, so the job keeps all six members instead
// of dropping them. vx_lecture_key carries item.school_key.
QString VxConverterJob(const TSyncItem& item) {
    const TExamInfo empty;
    const TExamInfo& exam = item.exam ? *item.exam : empty;
    return TOrderedJson::Object({
                                    {u"vx_lecture_key"_s, item.school_key},
                                    {u"exam_key"_s, exam.exam_key},
                                    {u"examtext_key"_s, exam.examtext_key},
                                    {u"obj_option"_s, exam.obj_option},
                                    {u"sbj_option"_s, exam.sbj_option},
                                    {u"des_option"_s, exam.des_option},
                                })
        .ToText();
}

// Here exam_key carries the item's school key and examtext_key the Pelcra passage key, not the
// exam's own keys. examtext_local is always empty and process_type always 3.
QString PelcraConverterJob(const TSyncItem& item) {
    const TExamInfo empty;
    const TExamInfo& exam = item.exam ? *item.exam : empty;
    return TOrderedJson::Object({{u"exam_info"_s, TOrderedJson::Object({
                                                      {u"exam_key"_s, item.school_key},
                                                      {u"examtext_key"_s, item.pelcra_examtext_key},
                                                      {u"exam_name"_s, exam.exam_name},
                                                      {u"difficulty"_s, exam.difficulty},
                                                      {u"obj_option"_s, exam.obj_option},
                                                      {u"sbj_option"_s, exam.sbj_option},
                                                      {u"des_option"_s, exam.des_option},
                                                      {u"obj_answer"_s, exam.obj_answer},
                                                      {u"sbj_answer"_s, exam.sbj_answer},
                                                      {u"exam_local"_s, exam.exam_local},
                                                      {u"stage_id"_s, exam.stage_id},
                                                      {u"examtext_local"_s, QString()},
                                                      {u"process_type"_s, 3},
                                                  })}})
        .ToText();
}

TToolLauncher::TToolLauncher(TSession& session, IToolLaunchHost& host) : m_session(session), m_host(host) {}

// Joins the install root and the relative program path with one slash; for example,
// "ipm/VediRuvar" under root R gives "R/ipm/VediRuvar".
QString TToolLauncher::ProgramPath(const char* program) const {
    return m_session.layout.GetInstallRoot() + u'/' + QString::fromLatin1(program);
}

// Both object names get the launcher's prefix, which stays empty unless setChannelNamePrefix was
// called. The wait limit is always taken from settings in seconds; for example, 7200 gives the
// same two hours as kToolWaitLimit.
THandOff TToolLauncher::Job(const TToolChannelInfo& channel, const char* program, const QString& jobText) const {
    THandOff job = THandOff::On(channel, ProgramPath(program), jobText);
    job.mappingName.prepend(m_channelPrefix);
    job.eventName.prepend(m_channelPrefix);
    job.limit = std::chrono::seconds(m_session.settings.toolWaitLimitSeconds);
    return job;
}

// A finished result is usable unless the program crashed. An unfinished one is explained in a
// fixed order: a timeout first, then a missing program file, then the start error carried in the
// result. All three of these return false.
bool TToolLauncher::Check(const THandOffResult& result, const QString& programPath, const QString& toolName) {
    IPrompter& prompter = m_session.prompter;
    if (result.finished) {
        if (result.end == TToolWaitEnd::Crashed) {
            prompter.Warn(u"%1 프로그램이 비정상적으로 종료되었습니다."_s.arg(toolName));
            return false;
        }
        return true;
    }
    if (result.end == TToolWaitEnd::TimedOut) {
        prompter.Warn(u"%1 프로그램이 제한 시간 안에 끝나지 않아 더 기다리지 않습니다."_s.arg(toolName));
    } else if (!QFileInfo(programPath).isFile()) {
        prompter.Warn(u"%1 프로그램이 설치되어 있지 않습니다.\n%2"_s.arg(toolName, programPath));
    } else {
        prompter.Warn(u"%1 프로그램을 시작할 수 없습니다.\n%2"_s.arg(toolName, result.error));
    }
    return false;
}

QString TToolLauncher::ReadableAnswer(const QString& answer, const QString& toolName) {
    if (IsReadable(answer)) {
        return answer;
    }
    m_session.prompter.Warn(UnreadableAnswerText(toolName));
    return {};
}

// The update check runs even for a new exam (null), which skips every download and is not waited
// for.
QString TToolLauncher::ExecuteVediRuvar(const TExamInfo* exam) {
    m_host.CheckToolUpdate(kIpm, kCommon, kProgramTool);
    if (exam) {
        // exam_local decides the source: "local_exam" means the files are already in the local
        // store, and any other value downloads the exam package first.
        if (exam->exam_local == u"local_exam"_s) {
            // Edited from the local store; only a server passage may have to
            // come first.
            const QString passageDocument =
                m_session.layout.GetLocalContentFolder(exam->examtext_key, u"examtext"_s, exam->examtext_local) +
                u"/text.hwp"_s;
            // The passage is fetched only when the exam has one (key above 0), the passage is a
            // server one ("examtext") and its text.hwp is missing. A key of 0, a local passage or
            // an existing file skips the download.
            if (exam->examtext_key > 0 && exam->examtext_local == u"examtext"_s &&
                !QFileInfo::exists(passageDocument)) {
                TDownloadList items;
                items.emplace_back(*exam);
                if (!m_host.DownloadFiles(TFileType::alExamText, std::move(items))) {
                    m_session.prompter.Inform(u"해당 지문파일이 없습니다."_s);
                    return {};
                }
            }
        } else {
            TDownloadList items;
            items.emplace_back(*exam);
            // The host has already shown the download failure; this adds which file is missing and
            // stops before any channel is opened.
            if (!m_host.DownloadFiles(TFileType::alExam, std::move(items))) {
                m_session.prompter.Inform(u"해당 문항파일이 없습니다."_s);
                return {};
            }
        }
    }
    THandOff job = Job(kExamToolChannel, ToolPrograms::ExamEditor,
                       ExamEditorJob(exam, m_session.user, m_session.settings.serverUrl));
    job.payloadPath = m_session.layout.GetDataRoot() + u"/exam.dat"_s;
    // Only an existing exam is waited for; a new exam's editor is started and its answer stays
    // empty.
    job.wait = exam != nullptr;
    job.pauseBeforeClose = true;
    const THandOffResult result = HandOff(job);
    if (!Check(result, job.programPath, kExamEditorName)) {
        return {};
    }
    // Only text free of undecodable bytes and of control characters other than tab is returned,
    // such as "EXAM_SAVE".
    return ReadableAnswer(result.answer, kExamEditorName);
}

// A local concept, or a new one (null), is opened without any download; only a server concept is
// fetched first.
QString TToolLauncher::ExecuteDadedozOzezo(const TConceptInfo* concept_) {
    m_host.CheckToolUpdate(kIpm, kCommon, kProgramTool);
    if (concept_ && !concept_->is_local) {
        // The editor opens what is there, whether or not this worked.
        TDownloadList items;
        items.emplace_back(*concept_);
        m_host.DownloadFiles(TFileType::alConcept, std::move(items));
    }
    THandOff job = Job(kConceptToolChannel, ToolPrograms::ConceptEditor, ConceptEditorJob(concept_, m_session.user));
    job.payloadPath = m_session.layout.GetDataRoot() + u"/concept.dat"_s;
    job.wait = concept_ != nullptr;
    const THandOffResult result = HandOff(job);
    if (!Check(result, job.programPath, kConceptEditorName)) {
        return {};
    }
    return ReadableAnswer(result.answer, kConceptEditorName);
}

// The wizard's answer is never read; Check only tells the user when it could not start, crashed or
// ran out of time.
void TToolLauncher::ExecuteStudyBookWizard(const QString& jobText) {
    m_host.CheckToolUpdate(kStudyBook, kCommon, kProgramTool);
    const THandOff job = Job(kStudyBookToolChannel, ToolPrograms::StudyBookWizard, jobText);
    Check(HandOff(job), job.programPath, kStudyBookWizardName);
}

// The document path itself is the job text. The path is returned unchanged whenever Check accepts
// the result, and an empty string otherwise.
QString TToolLauncher::ExecuteRedAvUzuzi(const QString& documentPath) {
    m_host.CheckToolUpdate(kStudyBook, kCommon, kProgramTool);
    const THandOff job = Job(kDocumentConverterChannel, ToolPrograms::DocumentConverter, documentPath);
    return Check(HandOff(job), job.programPath, kDocumentConverterName) ? documentPath : QString();
}

// The answer is the height of the explanation picture as decimal text. A non-decimal answer is
// warned about and dropped.
QString TToolLauncher::ExecuteChangeVxExam(const TSyncItem& item) {
    m_host.CheckToolUpdate(kIpm, kCommon, kProgramTool);
    THandOff job = Job(kExamToolChannel, ToolPrograms::VxConverter, VxConverterJob(item));
    job.payloadPath = m_session.layout.GetDataRoot() + u"/change_exam.dat"_s;
    job.pauseBeforeClose = true;
    const THandOffResult result = HandOff(job);
    QString answer;
    if (Check(result, job.programPath, kVxConverterName)) {
        answer = result.answer.trimmed();
        if (!answer.isEmpty() && !IsDecimal(answer)) {
            m_session.prompter.Warn(UnreadableAnswerText(kVxConverterName));
            answer.clear();
        }
    }
    // The converter may leave the height in a file instead.
    const QString heightFile = m_session.layout.GetDataRoot() + u"/explain_height.dat"_s;
    // The file is consulted only when the channel gave nothing usable, which includes a failed
    // Check and a dropped answer.
    if (answer.isEmpty() && QFileInfo::exists(heightFile)) {
        const QString line = ReadFirstLine(heightFile).trimmed();
        if (IsDecimal(line)) {
            answer = line;
        }
    }
    // Removed on every path, so a later item never reads this item's height.
    QFile::remove(heightFile);
    return answer;
}

// Copies the item's local documents into the Pelcra content folders before the converter runs. An
// item without an exam copies nothing and launches nothing.
void TToolLauncher::ExecuteChangePelcraExam(const TSyncItem& item) {
    if (!item.exam) {
        return;
    }
    const TExamInfo& exam = *item.exam;
    const TFolderLayout& layout = m_session.layout;
    // Only a registered Pelcra passage (key above 0) gets the local text.hwp copied into the
    // folder under its own key.
    if (item.pelcra_examtext_key > 0) {
        const QString target = layout.GetPelcraContentFolder(item.pelcra_examtext_key, u"examtext"_s);
        CopyFileTo(layout.GetLocalContentFolder(exam.examtext_key, u"examtext"_s, exam.examtext_local) +
                       u"/text.hwp"_s,
                   target + u"/text.hwp"_s, target);
    }
    // The exam folder is named by the item's school key, which matches the exam_key sent in
    // PelcraConverterJob.
    const QString examFolder = layout.GetPelcraContentFolder(item.school_key, u"exam"_s);
    ForceFolder(examFolder);
    const QString source = layout.GetLocalContentFolder(exam.exam_key, u"exam"_s, exam.exam_local);
    const struct {
        const QString& option;
        QStringList documents;
    } kinds[] = {
        {exam.obj_option, {u"obj-exam.hwp"_s, u"obj-objective.hwp"_s, u"obj-answer.hwp"_s, u"obj-explain.hwp"_s}},
        {exam.sbj_option, {u"sbj-exam.hwp"_s, u"sbj-answer.hwp"_s, u"sbj-explain.hwp"_s}},
        {exam.des_option, {u"des-exam.hwp"_s, u"des-answer.hwp"_s, u"des-explain.hwp"_s}},
    };
    for (const auto& kind : kinds) {
        // Documents are copied only for answer kinds whose option is "D" or "Y". For example, obj
        // "Y", sbj "N" and des "D" copies the four objective and the three descriptive documents.
        if (kind.option != u"D"_s && kind.option != u"Y"_s) {
            continue;
        }
        for (const QString& document : kind.documents) {
            CopyFileTo(source + u'/' + document, examFolder + u'/' + document, examFolder);
        }
    }
    THandOff job = Job(kExamToolChannel, ToolPrograms::PelcraConverter, PelcraConverterJob(item));
    job.payloadPath = layout.GetDataRoot(u"pelcra"_s) + u"/exam.dat"_s;
    job.pauseBeforeClose = true;
    // Tested before HandOff, so a missing converter leaves only the job file and no not-installed
    // warning from Check.
    if (!QFileInfo(job.programPath).isFile()) {
        // Without the converter the job is only left in its file.
        WriteTextFile(job.payloadPath, job.jobText);
        return;
    }
    Check(HandOff(job), job.programPath, kPelcraConverterName);
}
