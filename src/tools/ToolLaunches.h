#pragma once

#include "model/CodeTables.h"
#include "model/Records.h"
#include "net/Session.h"
#include "net/Transfer.h"
#include "store/FolderLayout.h"
#include "tools/HandOff.h"

#include <QString>

// What a launch needs from the layers above the tools: the tools' own update
// check and the content downloads with their progress dialog.
class IToolLaunchHost {
public:
    virtual ~IToolLaunchHost() = default;
    // Lets the tool update itself (tool name, group, installer kind); the
    // launch goes on whatever happens.
    virtual void CheckToolUpdate(const QString& toolName, const QString& group, const QString& kind) = 0;
    // Fetches and unpacks the items into the local store; true when every
    // file arrived (a failure has been shown to the user already).
    virtual bool DownloadFiles(TFileType kind, TDownloadList items) = 0;
};

// The program files of the tools, below the installation root.
namespace ToolPrograms {
inline constexpr char ExamEditor[] = "ipm/VediRuvar";
inline constexpr char ConceptEditor[] = "ipm/DadedozOzezo";
inline constexpr char VxConverter[] = "ipm/ChangeVxExam";
inline constexpr char PelcraConverter[] = "ipm/PelcraVediRuvar";
inline constexpr char StudyBookWizard[] = "studybook/StudyBookWizard";
inline constexpr char DocumentConverter[] = "studybook/RedAvUzuzi";
} // namespace ToolPrograms

// What the exam editor says when the author saved the exam, and the concept
// editor when the concept was saved.
inline constexpr char kExamSavedAnswer[] = "EXAM_SAVE";
inline constexpr char kConceptSavedAnswer[] = "CONCEPT_SAVE";

// The jobs, as JSON texts with their members in the tools' order.
// "exam_info" (existing exams only), then "user_info".
QString ExamEditorJob(const TExamInfo* exam, const TUserInfo& user, const QString& webServer);
// "concept_info" (only "concept_key" 0 for a new concept), then "user_info".
QString ConceptEditorJob(const TConceptInfo* concept_, const TUserInfo& user);
// One flat object: the item's school-service key and the exam's keys and
// answer options.
QString VxConverterJob(const TSyncItem& item);
// "exam_info" with the item's Pelcra keys and the exam's fields.
QString PelcraConverterJob(const TSyncItem& item);

// The launches of the authoring tools and converters: update check, the
// documents made local, the job handed over on the tool's channel, the tool
// started and (for existing items) waited for, its answer returned. A tool
// that cannot be started, crashes, runs past the wait limit or answers
// something unreadable gives an empty answer and a message; nothing in the
// local store is removed on the way.
class TToolLauncher {
public:
    TToolLauncher(TSession& session, IToolLaunchHost& host);

    // The editor's answer ("EXAM_SAVE" when saved); empty for a new exam,
    // which is started without waiting.
    QString ExecuteVediRuvar(const TExamInfo* exam);
    // The editor's answer ("CONCEPT_SAVE" when saved); empty for a new
    // concept.
    QString ExecuteDadedozOzezo(const TConceptInfo* concept_);
    void ExecuteStudyBookWizard(const QString& jobText);
    // The document path once the converter has drawn its picture beside the
    // document; empty otherwise.
    QString ExecuteRedAvUzuzi(const QString& documentPath);
    // The height of the explanation picture (decimal text), or empty.
    QString ExecuteChangeVxExam(const TSyncItem& item);
    void ExecuteChangePelcraExam(const TSyncItem& item);

    QString ProgramPath(const char* program) const;
    // Puts the prefix before the names of every channel, so that launches
    // side by side (tests, benchmarks) never share one.
    void setChannelNamePrefix(QString prefix) { m_channelPrefix = std::move(prefix); }

private:
    THandOff Job(const TToolChannelInfo& channel, const char* program, const QString& jobText) const;
    // Tells the user why a tool gave no usable result; true when the result
    // is usable (the tool signalled or ended by itself).
    bool Check(const THandOffResult& result, const QString& programPath, const QString& toolName);
    // The answer when it is readable text; otherwise empty, and the user is
    // told.
    QString ReadableAnswer(const QString& answer, const QString& toolName);

    TSession& m_session;
    IToolLaunchHost& m_host;
    QString m_channelPrefix;
};
