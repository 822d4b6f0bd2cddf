#pragma once

#include "model/CodeTables.h"
#include "model/Json.h"
#include "model/Records.h"
#include "net/Session.h"
#include "store/FolderLayout.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// What a publishing run asks of the program around it: the converter's
// update check, the category dialog and the two converters.
class ISyncHost {
public:
    virtual ~ISyncHost() = default;
    // Lets the sister-service converter update itself; the run goes on
    // whatever happens.
    virtual void CheckConverterUpdate() = 0;
    // The chosen category and pattern category, or none when cancelled.
    virtual std::unique_ptr<TVxMetaInfo> ShowFormVxMatchCl(const QString& gradeText) = 0;
    // The explanation picture's height as the converter answered it.
    virtual QString ExecuteChangeVxExam(TSyncItem& item) = 0;
    virtual void ExecuteChangePelcraExam(TSyncItem& item) = 0;
    // The run's progress: called before each link exam (position from 1 to
    // total); false stops the run there (the user asked to). RunEnded
    // follows the last one.
    virtual bool ItemStarting(int position, int total) = 0;
    virtual void RunEnded() = 0;
};

// Publishing link exams to the school service and the Pelcra question bank.
// Each link exam: its synchronisation data from the content server, its
// packages and lecture made local, the lecture file and the converted
// documents uploaded to the school service, the item registered with the
// Pelcra service and converted for it, and the school key recorded on the
// content server. A step that fails ends that link exam with a line in the
// day's synchronisation log; the run goes on with the next one.
class TContentSync {
public:
    TContentSync(TSession& session, ISyncHost& host);

    // One link exam: 1 when it was published, 0 otherwise (the category
    // dialog cancelled, the list refused, a step failed).
    int SyncContent(TLinkExamInfo& linkExam);
    // The link exams in order: true when every one of them was published.
    // Published records get their school key as vx_lecture_key.
    bool SyncContents(const TViewList<TLinkExamInfo>& linkExams);

    // One object of the synchronisation list with the run's choice: empty
    // text when the item went through every step, else the failure line
    // for the log.
    QString UploadSyncContent(TVxMetaInfo& meta, const TJsonRef& object);

    // The steps (each true when it succeeded).
    bool UploadVxLecture(TSyncItem& item, const TVxMetaInfo& meta);
    bool UploadVxExam(const TSyncItem& item);
    bool UploadVxPreview(const TSyncItem& item);
    bool UploadVxExamImage(const TSyncItem& item);
    bool UploadVxExplainImage(const TSyncItem& item);
    bool AddPelcraLecture(TSyncItem& item, TVxMetaInfo& meta, const QString& heightText);
    bool AddLinkExamSync(const TSyncItem& item);

    // The link exams the last run published (link exam key, school key).
    const std::vector<std::pair<qint32, qint32>>& published() const { return m_published; }
    // The failure lines the last run wrote to the log.
    const QStringList& failures() const { return m_failures; }

private:
    // Runs the list for these (exam key, link exam key) pairs; false when
    // cancelled or the list could not be had.
    bool Run(const TViewList<TLinkExamInfo>& linkExams, bool firstOnly);
    bool Upload(const QString& page, TFileType kind, const QStringList& fields, const QString& file);
    bool MakeUploadLecture(TSyncItem& item, QString& failure);
    void Log(const QString& line);

    TSession& m_session;
    ISyncHost& m_host;
    std::vector<std::pair<qint32, qint32>> m_published;
    QStringList m_failures;
};

// The text shown after a run in which some link exams failed.
QString SyncFailureSummary(int failed, int total, const QString& logPath);
