#pragma once

#include "model/Records.h"
#include "store/FolderLayout.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class QWidget;

// An exam or a concept: the items that lectures belong to.
using TLectureOwner = std::variant<TExamInfo*, TConceptInfo*>;

// What screens ask of the main window: its shared dialogs (Show...), the
// authoring tools and lecture playback (Execute...), synchronisation with the
// sister services, and the study book composition screen. Screens never see
// the main window itself; tests give them a fake.
class IShell {
public:
    virtual ~IShell() = default;

    // Dialogs.
    // True when the report was processed (the dialog closed with OK).
    virtual bool ShowFormCsInfo(const TCsInfo& report) = 0;
    virtual void ShowFormContentsPreview(const TExamInfo& exam, const QString& examType, QPoint pt) = 0;
    virtual void ShowFormExamTextPreview(const TExamTextInfo& passage, QPoint pt) = 0;
    virtual void ShowFormExamPreview(qint32 examKey, qint32 examtextKey, QPoint pt, const QString& examType,
                                     const QString& difficulty, const QString& contentType,
                                     const QString& examName) = 0;
    virtual void ShowFormConceptPreview(const TConceptInfo& concept_, QPoint pt) = 0;
    // 1 when the dialog closed with OK (the caller refreshes its card); 0 for
    // a local exam, which has no server details.
    virtual int ShowFormExamInfo(TExamInfo& exam, QPoint pt) = 0;
    virtual void ShowFormLinkExamInfo(TLinkExamInfo& linkExam, QPoint pt) = 0;
    // The chosen pattern key, or 0.
    virtual qint32 ShowFormSelectedPat() = 0;
    // The dialog's result text after OK, else empty.
    virtual QString ShowFormAddNewLecture(TLectureOwner item, const QString& contentType, QPoint pt,
                                          int lectureLevel) = 0;
    virtual QString ShowFormSelectLecture(TLectureOwner item, const QString& contentType, int lectureLevel) = 0;
    virtual void ShowFormETestMaker(const QJsonObject& data, qint32 clKey) = 0;
    // The chosen items after OK, else none.
    virtual std::optional<QJsonArray> ShowFormLinkExamSelector(const QJsonArray& testItems, QWidget* sectionCard) = 0;
    virtual std::unique_ptr<TDiagInfo> ShowFormDiagTestInfo(const TDiagInfo& test) = 0;
    virtual int ShowFormAddPat(const TCategoryInfo& category, QPoint pt) = 0;
    // The new (or renamed) folder after OK, else none.
    virtual std::unique_ptr<TCategoryInfo> ShowFormAddCateg(const TCategoryInfo& data, const QString& params, QPoint pt,
                                                            const QString& parentPath, const QString& url,
                                                            const QString& categType) = 0;
    virtual void ShowFormFileFormat() = 0;
    virtual std::unique_ptr<TVxMetaInfo> ShowFormVxMatchCl(const QString& gradeText) = 0;

    // Authoring tools and playback.
    virtual QString ExecuteVediRuvar(const TExamInfo* exam) = 0;
    virtual QString ExecuteDadedozOzezo(const TConceptInfo* concept_) = 0;
    virtual void ExecuteStudyBookWizard(const QString& jobText) = 0;
    virtual QString ExecuteRedAvUzuzi(const QString& documentPath) = 0;
    virtual QString ExecuteChangeVxExam(TSyncItem& item) = 0;
    virtual void ExecuteChangePelcraExam(TSyncItem& item) = 0;
    virtual bool ExecuteLecturePlay(const TLectureInfo* lecture) = 0;
    virtual int GetLectureInfoAfterPlay(qint32 lectureKey, qint32 contentKey, const QString& lectureLevel,
                                        const QString& contentType) = 0;

    // Shows a folder of this computer in the desktop's file manager.
    virtual void OpenFolder(const QString& path) = 0;

    // Synchronisation with the sister services.
    // Published link exams get their school key (vx_lecture_key) written
    // into the given records. SyncContent: 1 when the link exam was
    // published; SyncContents: true when every one of them was.
    virtual int SyncContent(TLinkExamInfo& linkExam) = 0;
    virtual bool SyncContents(const TViewList<TLinkExamInfo>& linkExams) = 0;

    // The study book composition screen beside the study book screen.
    virtual void ShowFrameStudyBookMake(const TStudyBookInfo& studyBook) = 0;
    virtual void ClearStydyBookMakeFrame() = 0;
};

// A shell whose every operation reports that it is not available yet and
// returns the "nothing happened" result. The main window derives from it and
// overrides what the program already has; tests derive fakes from it.
class TShellBase : public IShell {
public:
    bool ShowFormCsInfo(const TCsInfo&) override { return Unavailable("ShowFormCsInfo"), false; }
    void ShowFormContentsPreview(const TExamInfo&, const QString&, QPoint) override {
        Unavailable("ShowFormContentsPreview");
    }
    void ShowFormExamTextPreview(const TExamTextInfo&, QPoint) override { Unavailable("ShowFormExamTextPreview"); }
    void ShowFormExamPreview(qint32, qint32, QPoint, const QString&, const QString&, const QString&,
                             const QString&) override {
        Unavailable("ShowFormExamPreview");
    }
    void ShowFormConceptPreview(const TConceptInfo&, QPoint) override { Unavailable("ShowFormConceptPreview"); }
    int ShowFormExamInfo(TExamInfo&, QPoint) override { return Unavailable("ShowFormExamInfo"), 0; }
    void ShowFormLinkExamInfo(TLinkExamInfo&, QPoint) override { Unavailable("ShowFormLinkExamInfo"); }
    qint32 ShowFormSelectedPat() override { return Unavailable("ShowFormSelectedPat"), 0; }
    QString ShowFormAddNewLecture(TLectureOwner, const QString&, QPoint, int) override {
        return Unavailable("ShowFormAddNewLecture"), QString();
    }
    QString ShowFormSelectLecture(TLectureOwner, const QString&, int) override {
        return Unavailable("ShowFormSelectLecture"), QString();
    }
    void ShowFormETestMaker(const QJsonObject&, qint32) override { Unavailable("ShowFormETestMaker"); }
    std::optional<QJsonArray> ShowFormLinkExamSelector(const QJsonArray&, QWidget*) override {
        return Unavailable("ShowFormLinkExamSelector"), std::nullopt;
    }
    std::unique_ptr<TDiagInfo> ShowFormDiagTestInfo(const TDiagInfo&) override {
        return Unavailable("ShowFormDiagTestInfo"), nullptr;
    }
    int ShowFormAddPat(const TCategoryInfo&, QPoint) override { return Unavailable("ShowFormAddPat"), 0; }
    std::unique_ptr<TCategoryInfo> ShowFormAddCateg(const TCategoryInfo&, const QString&, QPoint, const QString&,
                                                    const QString&, const QString&) override {
        return Unavailable("ShowFormAddCateg"), nullptr;
    }
    void ShowFormFileFormat() override { Unavailable("ShowFormFileFormat"); }
    std::unique_ptr<TVxMetaInfo> ShowFormVxMatchCl(const QString&) override {
        return Unavailable("ShowFormVxMatchCl"), nullptr;
    }
    QString ExecuteVediRuvar(const TExamInfo*) override { return Unavailable("ExecuteVediRuvar"), QString(); }
    QString ExecuteDadedozOzezo(const TConceptInfo*) override { return Unavailable("ExecuteDadedozOzezo"), QString(); }
    void ExecuteStudyBookWizard(const QString&) override { Unavailable("ExecuteStudyBookWizard"); }
    QString ExecuteRedAvUzuzi(const QString&) override { return Unavailable("ExecuteRedAvUzuzi"), QString(); }
    QString ExecuteChangeVxExam(TSyncItem&) override { return Unavailable("ExecuteChangeVxExam"), QString(); }
    void ExecuteChangePelcraExam(TSyncItem&) override { Unavailable("ExecuteChangePelcraExam"); }
    bool ExecuteLecturePlay(const TLectureInfo*) override { return Unavailable("ExecuteLecturePlay"), true; }
    int GetLectureInfoAfterPlay(qint32, qint32, const QString&, const QString&) override {
        return Unavailable("GetLectureInfoAfterPlay"), 1;
    }
    void OpenFolder(const QString&) override { Unavailable("OpenFolder"); }
    int SyncContent(TLinkExamInfo&) override { return Unavailable("SyncContent"), 0; }
    bool SyncContents(const TViewList<TLinkExamInfo>&) override { return Unavailable("SyncContents"), false; }
    void ShowFrameStudyBookMake(const TStudyBookInfo&) override { Unavailable("ShowFrameStudyBookMake"); }
    void ClearStydyBookMakeFrame() override { Unavailable("ClearStydyBookMakeFrame"); }

protected:
    // Called by every operation the program does not have yet.
    virtual void Unavailable(const char* operation) = 0;
};

// The text the user sees for an operation the program does not have yet.
inline constexpr char kNotAvailableText[] = "이 기능은 아직 준비 중입니다.";
