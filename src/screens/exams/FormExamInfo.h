#pragma once

#include "model/Records.h"
#include "net/Session.h"
#include "screens/common/AnswerPanel.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/common/IconLists.h"
#include "screens/common/Shell.h"
#include "screens/exams/ExamInfoRules.h"

#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The exam info dialog ("문제정보 상세"): one server exam's name, difficulty,
// answer, behaviour and content area, grade, tags and twin link, the link
// exams that use it and the lectures attached to it. "수정" saves name,
// difficulty, answers, areas, grade and tags and closes with OK (the record
// is changed in place); Escape or the close button closes with Cancel.
//
// The subjective answer is edited on the server's answer editor page in a
// web browser ("수식입력기"); the dialog waits for the browser to end and
// reads the answer back.
class TFormExamInfo : public TFramedDialog {
    Q_OBJECT
public:
    TFormExamInfo(TSession& session, IShell& shell, const TIconLists& icons, QWidget* parent = nullptr);
    ~TFormExamInfo() override;

    // Shows the exam (not owned; it must outlive the dialog) and fetches its
    // tags, link exams and lectures.
    void LoadForm(TExamInfo& exam);

    // What the dialog would save now.
    TExamInfoEdit CurrentEdit() const;

    int linkExamLineCount() const;
    int lectureLineCount() const { return static_cast<int>(m_listLecture.size()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A panel of speed buttons whose values are their hints.
    struct TButtonPanel {
        QGroupBox* box = nullptr;
        std::vector<QToolButton*> buttons;
        bool multiple = false;
        // A value of the record that no button stands for (older codes),
        // kept as it is until the user presses a button of the panel.
        QString keptValue;
    };

    void BuildControls();
    QWidget* BuildAnswerPanels(QWidget* parent);
    TButtonPanel BuildPanel(const QString& name, const QString& caption, bool multiple, QWidget* parent);
    void FillPanel(TButtonPanel& panel, const std::vector<std::pair<QString, QString>>& captionValues,
                   int columns);
    static void SelectValue(TButtonPanel& panel, const QString& value);
    static QString SelectedValue(const TButtonPanel& panel);
    static QStringList SelectedValues(const TButtonPanel& panel);

    void SetDifficulty(const QString& difficulty);
    void SetAnswerTypeIcons();
    void ShowAnswerPanel(const QString& kind);
    void SetChoiceIcons();
    void FillMemo();

    void LoadConnectInfo();
    void AddLinkExamLine(const QString& clPath, const QString& code, const QString& difficulty,
                         const QString& patName);
    void AddLectureLine(std::unique_ptr<TLectureInfo> lecture, int blockOrder);
    void ClearLines();

    void imageAnswerTypeClick(const QString& kind);
    void imageChoiceClick(int choice);
    void btnTwinsReleaseClick();
    void btnFormulaEditorClick();
    void btnDelLectureClick(QWidget* line);
    void PlayLecture(QWidget* line);
    void btnEditExamClick();

    TSession& m_session;
    IShell& m_shell;
    const TIconLists& m_icons;

    TExamInfo* m_pExamInfo = nullptr;
    // The lecture records of the lecture lines, by line position.
    std::vector<std::unique_ptr<TLectureInfo>> m_listLecture;
    std::vector<QWidget*> m_lectureLines;
    QString m_strDifficulty;
    QList<int> m_choices;
    // Whether the answer panels were set up from the record (only then do
    // they stand for the answer that is saved).
    bool m_objLoaded = false;
    QString m_strSbjAnswer;

    QLineEdit* editExamName = nullptr;
    QLineEdit* editExamOrder = nullptr;
    QLabel* labelTwins = nullptr;
    QPushButton* btnTwinsRelease = nullptr;
    std::array<QToolButton*, 4> imageDifficulty{}; // d4, d3, d2, d1
    std::array<QToolButton*, 3> imageAnswerType{}; // obj, sbj, des
    TAnswerPanel* answerPanel = nullptr;
    TButtonPanel panelActivity;
    TButtonPanel panelContent;
    TButtonPanel panelQuality;
    TButtonPanel panelPart;
    QGroupBox* groupLinkExam = nullptr;
    QVBoxLayout* layoutLinkExam = nullptr;
    QLabel* labelNoLinkExam = nullptr;
    QGroupBox* groupLecture = nullptr;
    QVBoxLayout* layoutLecture = nullptr;
    QLabel* labelNoLecture = nullptr;
    QPushButton* btnEditExam = nullptr;
    QPushButton* btnCancel = nullptr;
};
