#pragma once

#include "model/Records.h"
#include "net/Session.h"
#include "screens/common/DialogTitleBar.h"
#include "screens/common/IconLists.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QToolButton;
class TCardImage;

// One comment on a report.
struct TCsComment {
    QString user_name;
    QString comment_datetime;
    QString comment_content;
    QString pos;  // "right": written by staff, shown on the right
};

// The report dialog ("오류처리현황"): a report with every other report of the
// same content (same code) as a button per reporter; its kinds, text and
// status; the answer with a new status ("CS처리"); and, in a panel that
// widens the dialog, its comments and a box to add one. Closes with OK once
// a report was processed.
class TFormCsInfo : public TFramedDialog {
    Q_OBJECT
public:
    static constexpr int kNarrowWidth = 755;
    static constexpr int kWideWidth = 1070;
    static constexpr int kWidenShift = 160;
    // A reporter's button holds the reporter's status picture and name.
    static constexpr int kUserButtonWidth = 130;

    TFormCsInfo(TSession& session, const TIconLists& icons, QWidget* parent = nullptr);
    ~TFormCsInfo() override;

    // Shows the report and asks for the other reports of its code.
    void LoadForm(const TCsInfo& report);

    // The reports shown (the given one first) and the one on display.
    const std::vector<std::unique_ptr<TCsInfo>>& reports() const { return m_reports; }
    int shownIndex() const { return m_shown; }
    const QString& chosenStatus() const { return m_status; }
    const std::vector<TCsComment>& comments() const { return m_comments; }
    bool commentsOpen() const { return m_commentsOpen; }

    // The user's actions, as their controls do them.
    void SetCsData(int index);
    void OnClickCsStatus(int status);
    void OnClickProcContent(int result);
    void btnCommentClick();
    void imageCommentCloseClick();
    void btnAddCommentClick();
    void btnUpdateCsClick();

    QPlainTextEdit* memoProcContent = nullptr;
    QPlainTextEdit* memoComment = nullptr;
    QPushButton* btnComment = nullptr;
    QPushButton* btnUpdateCs = nullptr;
    QPushButton* btnAddComment = nullptr;

private:
    void GetCsUserList();
    void AddWriteUser(int index);
    void SetCsOption(const TCsInfo& report);
    void SetCsStatus(const QString& status);
    void ShowCommentButton();
    void getCsCommnetList();
    void ShowComments();
    void SetCommentsOpen(bool open, int shift);
    void FitToWorkArea();

    TSession& m_session;
    const TIconLists& m_icons;
    std::vector<std::unique_ptr<TCsInfo>> m_reports;
    int m_shown = 0;
    QString m_status;
    std::vector<TCsComment> m_comments;
    // The report whose comments are loaded (0: none).
    qint32 m_commentsOf = 0;
    bool m_commentsOpen = false;

    TCardImage* imageCsStatus = nullptr;
    QLabel* labelSchool = nullptr;
    QLabel* labelWriteUserType = nullptr;
    QLabel* labelWriteUser = nullptr;
    QLabel* labelCsCode = nullptr;
    QLabel* labelProcUser = nullptr;
    QScrollArea* scrollUser = nullptr;
    QFrame* panelUser = nullptr;
    QButtonGroup* m_userButtons = nullptr;
    std::vector<QToolButton*> m_users;
    std::vector<QCheckBox*> m_kinds;
    std::array<TCardImage*, 5> m_statusImages{};
    std::vector<QRadioButton*> m_results;
    QPlainTextEdit* memoCsContent = nullptr;
    QCheckBox* checkSameAll = nullptr;
    QFrame* panelComment = nullptr;
    QScrollArea* scrollComment = nullptr;
    QWidget* m_commentList = nullptr;
};
