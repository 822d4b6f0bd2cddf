#pragma once

// The content that lives in this computer's store: the exams, passages and
// concepts the editors saved there. The service reads the local items, sends
// what an editor saved to the server, and turns local items into server
// items, by the rules every screen of local content follows:
// - an item leaves the store only once the server accepted it, and then
//   only the files that were sent and its description go (its folder once
//   it is empty); a file that leads out of the item's folder is never sent;
// - a local passage that several exams of one run share is created once;
// - an item that fails (unreadable description, no files, refused upload)
//   leaves everything local as it was, and the user is told which one.

#include "model/Json.h"
#include "net/Session.h"
#include "net/Transfer.h"
#include "screens/common/ContentFiles.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct TPostResult;

class TLocalContent {
public:
    // How files reach the server: the upload dialog unless a test replaces
    // it. Sends the files and the description to the address and reads the
    // reply into the result (ret false and the user told when it failed).
    using TUploader = std::function<void(TFileType kind, const QJsonObject& description, const QStringList& files,
                                         TPostResult& result, const QString& uploadPath)>;

    explicit TLocalContent(TSession& session, TUploader uploader = {});

    const TContentFiles& files() const { return m_files; }

    // ---- reading the local store -------------------------------------------------------

    // A description found below a local folder and its parsed first line.
    struct TLocalItem {
        QString path;
        TJsonDoc doc;
    };
    // The descriptions ("*.dat") below the store's folder of the kind
    // ("local_exam", "local_concept"), in natural order. A description whose
    // first line is not a JSON object is left out; the user is told which
    // files were with the text given (the paths follow it, one a line).
    std::vector<TLocalItem> ScanLocal(const QString& localMarker, const QString& unreadableText) const;
    // The items kept one a folder "<prefix><key>" right below the store's
    // folder of the kind, each described by its "<key>.dat", in the natural
    // order of the folders. A folder without a readable description is left
    // out; the user is told which with the text given.
    struct TLocalFolderItem {
        qint32 key = 0;
        TJsonDoc doc;
    };
    std::vector<TLocalFolderItem> ScanLocalFolders(const QString& localMarker, const QString& prefix,
                                                   const QString& unreadableText) const;

    // ---- exams -------------------------------------------------------------------------

    // The answer options and the stage the editor wrote into a local exam's
    // description go into the record (a local exam is not uploaded by an edit).
    void TakeSavedLocalExam(TExamInfo& exam) const;
    // The editor saved a server exam: its passage (when it has one) and its
    // files go to the server. False when nothing was accepted.
    bool UploadEditedExam(TExamInfo& exam);
    // The editor added an answer type to a server exam: its files, listed by
    // the options the editor saved, go to the server; the record takes the
    // options once the server accepted them. False when nothing was sent or
    // accepted.
    bool UploadExamWithSavedTypes(TExamInfo& exam);
    // "해당 폴더로 신규문제 생성": the local exams become server exams in the
    // folder, one after the other. A local passage is created once for the
    // run and leaves the store once no local exam uses it any more.
    void CreateExams(const TOwnedList<TExamInfo>& exams, qint32 targetKey);

    // ---- concepts ----------------------------------------------------------------------

    // The name and the page count the editor wrote into a local concept's
    // description go into the record (a local concept is not uploaded by an
    // edit: its number is no server key).
    void TakeSavedLocalConcept(TConceptInfo& concept_) const;
    // The editor saved a server concept: its description and files go to
    // editConceptFile; once accepted, what was sent leaves the store, so that
    // the next opening fetches the new version. A concept without description
    // or files, and any local concept, is passed over. False when nothing was
    // sent or accepted.
    bool UploadEditedConcept(const TConceptInfo& concept_);
    // "해당 폴더로 신규개념 생성": the local concepts become server concepts in
    // the folder, one after the other; what was sent of each leaves the store
    // once the server accepted its concept. A concept without description or
    // files is passed over.
    void CreateConcepts(const TOwnedList<TConceptInfo>& concepts, qint32 targetKey);

private:
    IPrompter& prompter() const { return m_session.prompter; }
    // A description that is there but cannot be read: the user is told
    // which item is skipped.
    bool ReportUnreadable(const TUploadDescription& description, qint32 key, const QString& kindText) const;
    // A file to send that leads out of the item's folder (a link): the user
    // is told which, and nothing is sent.
    bool RefuseOutside(const QStringList& files, const QString& folder) const;
    // Sends the files of the item's folder.
    bool Upload(TFileType kind, const QJsonObject& description, const QStringList& files, const QString& folder,
                const QString& path, const QString& refusedText);
    std::optional<qint32> UploadPassage(const QJsonObject& description, const QStringList& files,
                                        const QString& folder, const QString& path);
    // What was sent and the description leave the store; the item's folder
    // goes once nothing else is left in it.
    void DeleteSent(const QString& descriptionPath, QStringList files) const;
    // The descriptions a scan left out: those that are not JSON objects
    // (with the scan's text) and those too large to read.
    void ReportSkipped(const QString& unreadableText, const QStringList& unreadable, const QStringList& tooLarge) const;
    bool CreateExam(TExamInfo& exam, qint32 targetKey, TPassageKeyMap& passages);
    bool CreateConcept(const TConceptInfo& concept_, qint32 targetKey);
    // The concept's files by its description's page count; a count past
    // kMaxConceptPages is refused with a message (false).
    bool AddConceptFiles(qint32 key, bool local, const TUploadDescription& description, QStringList& files) const;
    // Some local exam of the store is linked to the local passage.
    bool LocalPassageInUse(qint32 passageKey) const;

    TSession& m_session;
    TUploader m_uploader;
    TContentFiles m_files;
};

// The content server's addresses of the exam and concept families.
inline constexpr char kExamApi[] = "/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/";
inline constexpr char kExamTextApi[] = "/application/ruzozuvaz_member/contents_manage/exam_manage/examtext_manage/";
inline constexpr char kConceptApi[] = "/application/ruzozuvaz_member/contents_manage/concept_manage/concept_manage/";
QString ExamApi(const char* name);
QString ExamTextApi(const char* name);
QString ConceptApi(const char* name);
