#pragma once

#include "app/AppContext.h"
#include "app/AppSync.h"
#include "app/AppToolLaunches.h"
#include "app/ScreenRegistry.h"
#include "screens/common/IconLists.h"
#include "screens/common/Shell.h"
#include "tools/LecturePlayback.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QFrame;
class QLabel;
class TFormExamPreview;
class TFormGray;
class TModalOverlay;

// The main window: a header with the user's greeting and counters, the menu
// column of the management screens, and the work area that shows one screen
// at a time. It is the shell through which screens reach shared dialogs,
// tools and synchronisation.
class TFormNumiraManager : public QWidget, public TShellBase {
    Q_OBJECT
public:
    explicit TFormNumiraManager(TAppContext& context, TScreenRegistry screens = ProgramScreens(),
                                QWidget* parent = nullptr);
    ~TFormNumiraManager() override;

    // The start-up: update check, login, user record, header, icon lists,
    // window placement, modal overlay, the first screen. False when the
    // program is to end without showing the window.
    bool FormCreate();

    // What a menu button does: shows its screen again if it is open (nothing
    // is reloaded), else replaces the open screen with a new one.
    void MenuButtonClick(TScreenKind kind);
    // Destroys the open screen.
    void ClearFrame();

    TScreenFrame* screen(TScreenKind kind) const { return m_screens[static_cast<size_t>(kind)]; }
    QAbstractButton* menuButton(TScreenKind kind) const { return m_buttons[static_cast<size_t>(kind)]; }
    TFormGray* overlay() const;
    const TIconLists& icons() const { return m_icons; }

    std::unique_ptr<TCategoryInfo> ShowFormAddCateg(const TCategoryInfo& data, const QString& params, QPoint pt,
                                                    const QString& parentPath, const QString& url,
                                                    const QString& categType) override;
    int ShowFormExamInfo(TExamInfo& exam, QPoint pt) override;
    bool ShowFormCsInfo(const TCsInfo& report) override;
    QString ShowFormAddNewLecture(TLectureOwner item, const QString& contentType, QPoint pt,
                                  int lectureLevel) override;
    QString ShowFormSelectLecture(TLectureOwner item, const QString& contentType, int lectureLevel) override;
    // The pattern selection dialog, centred on the work area: the chosen
    // pattern's key, or 0.
    qint32 ShowFormSelectedPat() override;
    // The add-pattern dialog at the point (kept on the screen): 1 when a
    // pattern was created.
    int ShowFormAddPat(const TCategoryInfo& category, QPoint pt) override;
    // The sister services' category dialog, centred on the work area: after
    // OK the chosen category and pattern category (no explanation state),
    // else none.
    std::unique_ptr<TVxMetaInfo> ShowFormVxMatchCl(const QString& gradeText) override;
    // The link exam info dialog beside the point (80 left, 10 below), inside
    // the work area.
    void ShowFormLinkExamInfo(TLinkExamInfo& linkExam, QPoint pt) override;
    void ShowFormContentsPreview(const TExamInfo& exam, const QString& examType, QPoint pt) override;
    void ShowFormExamTextPreview(const TExamTextInfo& passage, QPoint pt) override;
    void ShowFormConceptPreview(const TConceptInfo& concept_, QPoint pt) override;
    void ShowFormExamPreview(qint32 examKey, qint32 examtextKey, QPoint pt, const QString& examType,
                             const QString& difficulty, const QString& contentType,
                             const QString& examName) override;
    // Lecture playback: board lectures go to the viewer, picture lectures to
    // the picture dialog (centred on the screen, modal).
    bool ExecuteLecturePlay(const TLectureInfo* lecture) override;
    int GetLectureInfoAfterPlay(qint32 lectureKey, qint32 contentKey, const QString& lectureLevel,
                                const QString& contentType) override;
    int ExecuteImageLecture(const TLectureInfo& lecture);
    // The outside parts playback uses (update check, download, dialog, viewer).
    TLecturePlaySeams& lecturePlaySeams() { return m_lecturePlaySeams; }
    // The authoring tools and converters.
    QString ExecuteVediRuvar(const TExamInfo* exam) override { return m_tools.launcher().ExecuteVediRuvar(exam); }
    QString ExecuteDadedozOzezo(const TConceptInfo* concept_) override {
        return m_tools.launcher().ExecuteDadedozOzezo(concept_);
    }
    void ExecuteStudyBookWizard(const QString& jobText) override { m_tools.launcher().ExecuteStudyBookWizard(jobText); }
    QString ExecuteRedAvUzuzi(const QString& path) override { return m_tools.launcher().ExecuteRedAvUzuzi(path); }
    QString ExecuteChangeVxExam(TSyncItem& item) override { return m_tools.launcher().ExecuteChangeVxExam(item); }
    void ExecuteChangePelcraExam(TSyncItem& item) override { m_tools.launcher().ExecuteChangePelcraExam(item); }
    TAppToolLaunches& toolLaunches() { return m_tools; }
    // Publishing link exams to the sister services.
    int SyncContent(TLinkExamInfo& linkExam) override { return m_sync.sync().SyncContent(linkExam); }
    bool SyncContents(const TViewList<TLinkExamInfo>& linkExams) override {
        return m_sync.sync().SyncContents(linkExams);
    }
    TContentSync& contentSync() { return m_sync.sync(); }

    // The desktop's file manager shows the folder.
    void OpenFolder(const QString& path) override;

    void ShowFrameStudyBookMake(const TStudyBookInfo& studyBook) override;
    void ClearStydyBookMakeFrame() override;
    TStudyBookMakeScreen* studyBookMakeScreen() const { return m_studyBookMake; }
    void setStudyBookMakeFactory(TStudyBookMakeFactory factory) { m_studyBookMakeFactory = std::move(factory); }

    // The check that runs before the login; false ends the program (an
    // update is being installed).
    void setUpdateCheck(std::function<bool()> check) { m_updateCheck = std::move(check); }

    QLabel* labelName = nullptr;
    QLabel* labelProcess1 = nullptr;
    QLabel* labelProcess2 = nullptr;
    QLabel* labelProcess3 = nullptr;
    QLabel* labelProcess4 = nullptr;
    QFrame* panelTop = nullptr;
    QFrame* panelMenu = nullptr;
    QFrame* panelClient = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Unavailable(const char* operation) override;

private:
    void BuildHeader();
    // Places the window so that it fills the work area frame included.
    void FitToWorkArea();
    void BuildMenu();
    void FillHeader();
    // Places a preview dialog by the point (passageless: counted as a
    // passageless preview's width) and shows it modally, sliding open and
    // shut.
    void ExecPreview(TFormExamPreview& dialog, QPoint pt, bool passageless, bool negativeTopTo50);
    // Passes a key to the open screen (the study book screens take none).
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    TAppContext& m_context;
    TScreenRegistry m_registry;
    TIconLists m_icons;
    TScreenContext m_screenContext;
    std::array<QPointer<TScreenFrame>, kScreenCount> m_screens;
    std::array<QAbstractButton*, kScreenCount> m_buttons{};
    QButtonGroup* m_menuGroup = nullptr;
    TModalOverlay* m_modalOverlay = nullptr;
    QLabel* m_emptyNote = nullptr;
    std::function<bool()> m_updateCheck;
    TLecturePlaySeams m_lecturePlaySeams;
    TStudyBookMakeFactory m_studyBookMakeFactory = ProgramStudyBookMakeScreen();
    QPointer<TStudyBookMakeScreen> m_studyBookMake;
    TAppToolLaunches m_tools{m_context.session};
    TAppSync m_sync{m_context.session, m_tools, *this, this};
    bool m_closing = false;
};

// The greeting and the four counters of the header.
QString GreetingText(const QString& userName);
QString CounterText(const char* caption, int count);
