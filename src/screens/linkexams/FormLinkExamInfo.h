#pragma once

#include "model/Records.h"
#include "net/Session.h"
#include "screens/common/AnswerPanel.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/common/IconLists.h"

#include <array>
#include <vector>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The link exam info dialog ("문제 정보 상세보기"): one link exam's title,
// order, difficulty, answer types and answer, its classification (behaviour
// and content area, grade, sources, shown only) and the exam sets and study
// books that use it. "수정" sends title, order and difficulty; the dialog
// stays open. Escape or the close button closes it.
class TFormLinkExamInfo : public TFramedDialog {
    Q_OBJECT
public:
    TFormLinkExamInfo(TSession& session, const TIconLists& icons, QWidget* parent = nullptr);
    ~TFormLinkExamInfo() override;

    // Shows the link exam (not owned; it must outlive the dialog) and fetches
    // its sources, exam sets and study books.
    void LoadForm(TLinkExamInfo& linkExam);

    // The chosen difficulty ("d1" ... "d4"), empty for none.
    const QString& chosenDifficulty() const { return m_strDifficulty; }
    void onClickDifficutly(const QString& difficulty);
    // "수정"; false when nothing was sent (an order that is not a number).
    bool btnEditExamClick();
    void btnMathSignClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TPanel {
        QGroupBox* box = nullptr;
        std::vector<QToolButton*> buttons;
    };
    TPanel BuildPanel(const QString& name, const QString& caption, const QString& buttonPrefix, int count,
                      int columns, QWidget* parent);
    static void Label(TPanel& panel, const std::vector<std::pair<QString, QString>>& captionValues);
    static void PressValue(TPanel& panel, const QString& value);
    void FillMemo();
    void LoadConnectInfo();

    TSession& m_session;
    const TIconLists& m_icons;
    TLinkExamInfo* m_pLinkExamInfo = nullptr;
    QString m_strDifficulty;

    QLineEdit* editExamName = nullptr;
    QLineEdit* editExamOrder = nullptr;
    std::array<QToolButton*, 4> imageDiff{};  // d1 ... d4
    std::array<QToolButton*, 3> imageAnswerType{};  // obj, sbj, des
    TAnswerPanel* answerPanel = nullptr;
    QPushButton* btnEditExam = nullptr;
    TPanel panelActivity;
    TPanel panelContent;
    TPanel panelQuality;
    TPanel panelPart;
    QListWidget* listExamSet = nullptr;
    QListWidget* listMatchBook = nullptr;
};
