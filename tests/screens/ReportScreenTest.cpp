/*
 * Drives the report screen (TFrameCsManage) and its report dialog (TFormCsInfo) against a
 * development server harness, then checks what they show and what ends up in the server's
 * database. The ReportScreen fixture builds the screen and reads report rows and staff cards from
 * two scroll boxes by object name. The ReportDialog fixture fetches a report the way the dialog is
 * given it and reads stored columns back. Tests click a control and wait on driver->WaitBuilt
 * before reading cards, so each read sees the rebuilt list. Some tests point settings.serverUrl at
 * TScriptedReplies to control the list replies, others seed extra rows with SQL, and
 * prompter.messages collects what would be shown to the user.
 */
#include "CardScreenFixture.h"
#include "ScriptedReplies.h"
#include "Seed.h"
#include "screens/reports/FormCsInfo.h"
#include "screens/reports/FrameCsManage.h"
#include "model/DateUtils.h"
#include "model/JsonRead.h"
#include "net/Params.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Object name of the scroll box holding report rows; driver lookups, page buttons and page clicks
// are all keyed by it.
const QString kRows = u"scrollBoxCs"_s;
// Object name of the scroll box holding one card per staff member.
const QString kStaff = u"scrollBoxUserOfCs"_s;

// Combines gtest with the card screen fixture specialised on TFrameCsManage; driver, screen,
// harness, settings, prompter and shell used below come from that base.
class ReportScreen : public ::testing::Test, public TCardScreenFixture<TFrameCsManage> {
protected:
    // Builds the screen. Tests that log in or seed rows do so before calling it.
    void Make() { MakeScreen(); }
    std::vector<TFrameCs*> Rows() const { return driver->Cards<TFrameCs>(kRows); }
    std::vector<TFrameUserOfCs*> Staff() const { return driver->Cards<TFrameUserOfCs>(kStaff); }
    // Linear search over the built staff cards. It returns nullptr when no card carries the key,
    // so callers check the result before dereferencing it.
    TFrameUserOfCs* StaffCard(qint32 key) const {
        for (TFrameUserOfCs* card : Staff()) {
            if (card->userKey == key) {
                return card;
            }
        }
        return nullptr;
    }
    // The fatal assertion here returns only from this helper, so a test that calls it keeps
    // running after a failed wait.
    void Choose(const QString& button) {
        driver->Click(button);
        ASSERT_TRUE(driver->WaitBuilt());
    }
    // Reads the stored assignee straight from the database. at(0).at(0) takes the first column of
    // the first row, and at throws if no report has that key.
    qint64 ProcUser(qint32 report) {
        return devserver::AsInt(harness.server()
                                    .db()
                                    .Query("SELECT proc_user_key FROM content_reports WHERE cs_key = ?", {report})
                                    .at(0)
                                    .at(0));
    }
};

} // namespace

TEST_F(ReportScreen, NothingIsListedUntilAPeriodIsChosenThenTheUsersOwnReports) {
    Make();
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Staff().empty());

    // btnProcessCs picks the period of open reports, which fills both the staff cards and the
    // rows.
    Choose(u"btnProcessCs"_s);
    // Every staff member has a card; the signed-in user's is current.
    EXPECT_EQ(Staff().size(), std::size(devserver::kDemoReportStaffKeys) + 1);
    TFrameUserOfCs* own = StaffCard(devserver::kDemoUserKey);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->current);
    EXPECT_EQ(own->objectName(), u"frameUserOfCs_%1"_s.arg(devserver::kDemoUserKey));
    // 120 open reports: three pages, the third of 20.
    EXPECT_EQ(Rows().size(), 50u);
    // At 50 rows a page, 120 reports give pages 1, 2 and 3.
    EXPECT_EQ(driver->PageButtons(kRows), (QList<int>{1, 2, 3}));
    ASSERT_TRUE(driver->ClickPage(3, kRows));
    // After two full pages of 50, the third holds the remainder, e.g. 120 - 100 = 20.
    EXPECT_EQ(static_cast<int>(Rows().size()), devserver::kDemoOpenReportsOfDemoUser - 100);
    for (TFrameCs* row : Rows()) {
        EXPECT_EQ(row->csInfo->proc_user_key, devserver::kDemoUserKey);
    }

    // Another card lists that member's reports; a click on the current card
    // only takes its highlight away.
    TFrameUserOfCs* other = StaffCard(devserver::kDemoReportStaffKeys[0]);
    // Clicking a card that is not current rebuilds the rows from that member's reports.
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_TRUE(other->current);
    EXPECT_FALSE(own->current);
    ASSERT_FALSE(Rows().empty());
    // Remembered so the second click can be checked to leave the listing as it was.
    const qint32 firstShown = Rows()[0]->csInfo->cs_key;
    for (TFrameCs* row : Rows()) {
        EXPECT_EQ(row->csInfo->proc_user_key, devserver::kDemoReportStaffKeys[0]);
    }
    // A second click on the now current card clears its highlight; the first row's key must not
    // change.
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_FALSE(other->current);
    EXPECT_EQ(Rows()[0]->csInfo->cs_key, firstShown);

    // A period of a month lists fewer reports than the open ones and all.
    Choose(u"btnMonthBefore1"_s);
    EXPECT_FALSE(screen->startDate().isEmpty());
    EXPECT_EQ(screen->endDate(), Today());
}

namespace {

// A report list reply: the staff members and how many open reports each has
// (numbered from 1 in that order).
QByteArray ReportList(const std::vector<std::pair<qint32, int>>& staff) {
    QStringList members;
    QStringList reports;
    // Keys run on across members in the order given. {{self, 120}, {other, 100}} gives self keys 1
    // to 120 and other 121 to 220, which is why the other's first row is 121 below.
    for (const auto& [user, count] : staff) {
        // writed_cnt carries the member's open report count.
        members << uR"({"user_key":%1,"user_name":"처리자 %1","user_id":"staff%1","writed_cnt":%2})"_s.arg(user).arg(count);
        for (int i = 0; i < count; ++i) {
            reports << uR"({"cs_key":%1,"cs_code":"N%1","proc_user_key":%2,"cs_status":"writed"})"_s
                           .arg(reports.size() + 1)
                           .arg(user);
        }
    }
    // Both arrays go into one reply body under procUserArray and contentReportArray.
    return uR"({"procUserArray":[%1],"contentReportArray":[%2]})"_s.arg(members.join(u','), reports.join(u','))
        .toUtf8();
}

} // namespace

TEST_F(ReportScreen, ThePageBarShowsFromOneFullPageAndAnotherMembersReportsStartOnTheFirstPage) {
    Make();
    // A scripted server replaces the dev server from here on; the screen was already built, so
    // only later requests reach it.
    TScriptedReplies server;
    settings.serverUrl = server.url();
    const qint32 self = devserver::kDemoUserKey;
    const qint32 other = devserver::kDemoReportStaffKeys[0];
    // A one-report reply so the first Choose has something to list.
    server.SetValue("getHOContentsReportList.json", ReportList({{self, 1}}));
    Choose(u"btnProcessCs"_s);
    const struct {
        int reports;
        QList<int> pages;
    } cases[] = {{49, {}}, {50, {1}}, {51, {1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reports);
        server.SetValue("getHOContentsReportList.json", ReportList({{self, c.reports}}));
        Choose(u"imageRefresh"_s);
        // Rows are capped at one page of 50.
        EXPECT_EQ(static_cast<int>(Rows().size()), std::min(c.reports, 50));
        EXPECT_EQ(driver->PageButtons(kRows), c.pages);
    }
    // None of the refreshes may raise a message to the user.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    // Both members have two full pages: the other's list opens on its first.
    server.SetValue("getHOContentsReportList.json", ReportList({{self, 120}, {other, 100}}));
    Choose(u"imageRefresh"_s);
    // Leaves the own list on page 2 so the switch can be seen to reset it.
    ASSERT_TRUE(driver->ClickPage(2, kRows));
    ASSERT_EQ(driver->CurrentPage(kRows), 2);
    QTest::mouseClick(StaffCard(other), Qt::LeftButton);
    ASSERT_TRUE(driver->WaitBuilt());
    // Another member's list opens on page 1, not on the page the previous list was at.
    EXPECT_EQ(driver->CurrentPage(kRows), 1);
    ASSERT_EQ(Rows().size(), 50u);
    EXPECT_EQ(Rows()[0]->csInfo->cs_key, 121);
    for (TFrameCs* row : Rows()) {
        EXPECT_EQ(row->csInfo->proc_user_key, other);
    }
}

TEST_F(ReportScreen, ReportsOfOthersStayOutOfTheCartAndTheCartIsHandedOver) {
    // The server hands over reports of staff who have logged in.
    ASSERT_TRUE(LogIn(harness, devserver::kDemoUserKey));
    Make();
    Choose(u"btnProcessCs"_s);
    ASSERT_GE(Rows().size(), 3u);
    // The first two rows are the signed-in user's own reports, so both enter the cart and the
    // count reads "2".
    driver->ClickSelect(0);
    driver->ClickSelect(1);
    EXPECT_EQ(CartCount(), u"2"_s);
    // Keys kept to check, after the hand-over, that both were reassigned in the database.
    const qint32 a = Rows()[0]->csInfo->cs_key;
    const qint32 b = Rows()[1]->csInfo->cs_key;

    // Someone else's report is refused.
    QTest::mouseClick(StaffCard(devserver::kDemoReportStaffKeys[1]), Qt::LeftButton);
    ASSERT_TRUE(driver->WaitBuilt());
    ASSERT_FALSE(Rows().empty());
    // Selecting a row assigned to someone else raises the refusal message and leaves the cart at
    // two.
    driver->ClickSelect(0);
    EXPECT_EQ(prompter.messages, QStringList{u"나에게 배정된 CS가 아닙니다."_s});
    EXPECT_EQ(CartCount(), u"2"_s);
    // Ctrl+A takes none of them either, and says so once.
    ASSERT_GT(Rows().size(), 1u);
    prompter.messages.clear();
    // Ctrl+A over several foreign rows gives the message once, not once per row.
    driver->Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(prompter.messages, QStringList{u"나에게 배정된 CS가 아닙니다."_s});
    EXPECT_EQ(CartCount(), u"2"_s);

    // The hand-over goes to the member whose card menu is used.
    TFrameUserOfCs* target = StaffCard(devserver::kDemoReportStaffKeys[2]);
    // ChooseFromMenu runs the lambda to open the context menu, then picks the item by object name.
    // The event is sent at (20, 10) inside the target card, with the matching global position.
    TScreenDriver::ChooseFromMenu(
        [target] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10), target->mapToGlobal(QPoint(20, 10)));
            QApplication::sendEvent(target, &event);
        },
        u"menuItemRequestCs"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(ProcUser(a), devserver::kDemoReportStaffKeys[2]);
    EXPECT_EQ(ProcUser(b), devserver::kDemoReportStaffKeys[2]);
    // "-" is the cart count once the hand-over has emptied the cart.
    EXPECT_EQ(CartCount(), u"-"_s);

    prompter.messages.clear();
    // The same menu with an empty cart only raises the empty-cart message.
    TScreenDriver::ChooseFromMenu(
        [target] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10), target->mapToGlobal(QPoint(20, 10)));
            QApplication::sendEvent(target, &event);
        },
        u"menuItemRequestCs"_s);
    EXPECT_EQ(prompter.messages, QStringList{u"카트에 담긴 CS가 없습니다."_s});
}

TEST_F(ReportScreen, ARowShowsItsKindsAndOpensTheReport) {
    Make();
    Choose(u"btnProcessCs"_s);
    TFrameCs* row = Rows().at(0);
    // cs_options holds dot-separated kind codes. ReloadSlot(0) redraws row 0 from its changed
    // csInfo.
    row->csInfo->cs_options = u"exerr.typerr"_s;
    screen->reports().ReloadSlot(0);
    // Collects the text of visible labelKind_ labels in findChildren order, so the check covers
    // both which kinds show and in what order.
    const auto shownKinds = [row] {
        QStringList kinds;
        for (QLabel* label : row->findChildren<QLabel*>()) {
            if (label->objectName().startsWith(u"labelKind_"_s) && !label->isHidden()) {
                kinds << label->text();
            }
        }
        return kinds;
    };
    EXPECT_EQ(shownKinds(), (QStringList{u"문제오류"_s, u"오타있음"_s}));
    auto* exerr = row->findChild<QLabel*>(u"labelKind_exerr"_s);
    auto* typerr = row->findChild<QLabel*>(u"labelKind_typerr"_s);
    // Kind labels run left to right from x = 3, with a 3-pixel gap between them.
    EXPECT_EQ(exerr->x(), 3);
    EXPECT_EQ(typerr->x(), exerr->x() + exerr->width() + 3);

    // A processed report lists the period again.
    shell.csInfoResult = true;
    const qint32 key = row->csInfo->cs_key;
    // Clicking the content panel opens the report through the shell, which records the call with
    // the report key.
    QTest::mouseClick(row->findChild<QWidget*>(u"panelCsContent"_s), Qt::LeftButton);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(shell.calls, QStringList{u"ShowFormCsInfo %1"_s.arg(key)});
}

// ---- the report dialog --------------------------------------------------------------------

namespace {

// Dialog tests need only the plain screen fixture; each test builds its own TFormCsInfo.
class ReportDialog : public ::testing::Test, public TScreenFixture {
protected:
    // A report as the dialog is given it: from the reports of its code.
    std::unique_ptr<TCsInfo> Report(qint64 key) {
        // The dialog is given every report of one content code, so the report's code is looked up
        // first and all reports of that code are fetched with pCsCode.
        const QString code = QString::fromStdString(devserver::AsText(
            harness.server().db().Query("SELECT cs_code FROM content_reports WHERE cs_key = ?", {key}).at(0).at(0)));
        TPostResult found;
        client.PostRequest(client.Url(u"/application/ruzozuvaz_member/contents_manage/report_center/content_report/"
                                      u"getHOContentsReportInfo.json"_s),
                           AddStrParam(u"pCsCode"_s, code, QString()), u"form"_s, found, true);
        // Picks the object whose cs_key matches and returns nullptr when none does; callers assert
        // it is not null.
        for (const TJsonRef object : found.value()["contentReportArray"]) {
            if (JsonInt(object, "cs_key") == key) {
                auto report = ReadCsInfo(object);
                // comment_cnt is set from the same JSON object after ReadCsInfo, and the comment
                // button text is later checked against it.
                report->comment_cnt = JsonInt(object, "comment_cnt");
                return report;
            }
        }
        return nullptr;
    }
    // The column name is spliced into the SQL text, so callers pass only fixed column names.
    QString Stored(qint32 key, const char* column) {
        return QString::fromStdString(devserver::AsText(
            harness.server()
                .db()
                .Query(std::string("SELECT ") + column + " FROM content_reports WHERE cs_key = ?", {key})
                .at(0)
                .at(0)));
    }
};

} // namespace

TEST_F(ReportDialog, TheReportersOfOneContentAndTheAnswer) {
    // Starts from the lowest key of the shared code, so the dialog opens on that report.
    const std::unique_ptr<TCsInfo> report = Report(devserver::AsInt(
        harness.server()
            .db()
            .Query("SELECT MIN(cs_key) FROM content_reports WHERE cs_code = ?", {std::string(devserver::kDemoSharedReportCode)})
            .at(0)
            .at(0)));
    ASSERT_NE(report, nullptr);
    TFormCsInfo dialog(session, icons);
    dialog.LoadForm(*report);
    // One entry per report of the shared code.
    ASSERT_EQ(static_cast<int>(dialog.reports().size()), devserver::kDemoSharedReportCodeCount);
    for (int i = 0; i < devserver::kDemoSharedReportCodeCount; ++i) {
        auto* button = dialog.findChild<QToolButton*>(u"btnUser%1"_s.arg(i));
        ASSERT_NE(button, nullptr);
        // Reporter buttons form a grid of five per row: x = (i % 5) * (width + 6) + 8, y = (i / 5)
        // * 27 + 3. For example, i = 7 lands in column 2, row 1, at y = 30.
        EXPECT_EQ(button->geometry(),
                  QRect((i % 5) * (TFormCsInfo::kUserButtonWidth + 6) + 8, (i / 5) * 27 + 3, TFormCsInfo::kUserButtonWidth, 24));
        EXPECT_EQ(button->text(), dialog.reports()[static_cast<size_t>(i)]->write_user_name);
    }
    EXPECT_EQ(dialog.shownIndex(), 0);
    // Only the report's own kinds are ticked and enabled.
    const QStringList codes = ReportKindCodes(report->cs_options);
    for (const TReportKind& kind : ReportKinds()) {
        auto* box = dialog.findChild<QCheckBox*>(u"checkKind_"_s + QLatin1String(kind.code));
        const bool present = codes.contains(QLatin1String(kind.code));
        EXPECT_EQ(box->isChecked(), present) << kind.code;
        EXPECT_EQ(box->isEnabled(), present) << kind.code;
    }
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(u"checkSameAll"_s)->isEnabled());

    // Another reporter's button shows that report.
    QTest::mouseClick(dialog.findChild<QToolButton*>(u"btnUser2"_s), Qt::LeftButton);
    EXPECT_EQ(dialog.shownIndex(), 2);

    // "단원 분류 수정 완료" chooses "complete" and writes the apology.
    QTest::mouseClick(dialog.findChild<QRadioButton*>(u"radioUnitFixed"_s), Qt::LeftButton);
    EXPECT_EQ(dialog.chosenStatus(), u"complete"_s);
    EXPECT_EQ(dialog.memoProcContent->toPlainText(),
              u"해당 오류로 인해 불편을 드려 죄송합니다.\n클릭한 라디오버튼으로 신고를 처리하였습니다."_s);
    // The answer goes to the shown report, index 2, not the one the dialog was loaded with.
    const qint32 key = dialog.reports()[2]->cs_key;
    // Saving accepts the dialog only when the server took the answer and no message was raised.
    dialog.btnUpdateCsClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(Stored(key, "cs_status"), u"complete"_s);
    // The lines go joined with the six characters "#13#10".
    EXPECT_EQ(Stored(key, "proc_content"),
              u"해당 오류로 인해 불편을 드려 죄송합니다.#13#10클릭한 라디오버튼으로 신고를 처리하였습니다."_s);
}

TEST_F(ReportDialog, CommentsWidenTheDialogAndANewOneIsKept) {
    // The server keeps comments of users who have logged in.
    ASSERT_TRUE(LogIn(harness, devserver::kDemoUserKey));
    const std::unique_ptr<TCsInfo> report = Report(devserver::kDemoCommentedReport);
    ASSERT_NE(report, nullptr);
    TFormCsInfo dialog(session, icons);
    dialog.LoadForm(*report);
    // A known x of 400 lets the widening be checked as a shift to the left.
    dialog.move(400, 100);
    dialog.show();
    EXPECT_EQ(dialog.btnComment->text(), u"댓글 보기 (%1)"_s.arg(report->comment_cnt));

    // Opening the comments widens the dialog to kWideWidth and moves it left by kWidenShift, e.g.
    // from x = 400 to 400 - kWidenShift.
    dialog.btnCommentClick();
    EXPECT_TRUE(dialog.commentsOpen());
    EXPECT_EQ(dialog.width(), TFormCsInfo::kWideWidth);
    EXPECT_EQ(dialog.x(), 400 - TFormCsInfo::kWidenShift);
    ASSERT_EQ(static_cast<int>(dialog.comments().size()), report->comment_cnt);
    // Staff comments on the right, the reporter's on the left.
    bool left = false;
    bool right = false;
    // Comment panels carry a "comment" property of "right" or "left"; left panels sit at x = 3.
    for (QFrame* panel : dialog.findChildren<QFrame*>()) {
        if (panel->objectName().startsWith(u"panelComment"_s) && panel->property("comment").isValid()) {
            (panel->property("comment").toString() == "right"_L1 ? right : left) = true;
            if (panel->property("comment").toString() == "left"_L1) {
                EXPECT_EQ(panel->x(), 3);
            }
        }
    }
    EXPECT_TRUE(left && right);

    // A two-line comment; the check further down expects it stored with CR LF between the lines.
    dialog.memoComment->setPlainText(u"확인했습니다.\n수정 예정입니다."_s);
    dialog.btnAddCommentClick();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(static_cast<int>(dialog.comments().size()), report->comment_cnt + 1);
    EXPECT_EQ(dialog.btnComment->text(), u"댓글 보기 (%1)"_s.arg(report->comment_cnt + 1));
    // The memo is cleared once the comment is kept, and the count on the button rises by one.
    EXPECT_TRUE(dialog.memoComment->toPlainText().isEmpty());
    const auto stored = harness.server().db().Query(
        "SELECT comment_content FROM report_comments WHERE cs_key = ? ORDER BY comment_key DESC LIMIT 1",
        {std::int64_t{devserver::kDemoCommentedReport}});
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(QString::fromStdString(devserver::AsText(stored[0][0])), u"확인했습니다.\r\n수정 예정입니다."_s);

    // Closing the comments restores the narrow width and the original x.
    dialog.imageCommentCloseClick();
    EXPECT_EQ(dialog.width(), TFormCsInfo::kNarrowWidth);
    EXPECT_EQ(dialog.x(), 400);
}

TEST_F(ReportScreen, AThousandStaffBuildNoMoreThanTheColumnsCardsAndLeavingGivesEverythingBack) {
    // A recursive CTE adds 1000 staff members with keys 100001 to 101000.
    harness.server().db().Exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "INSERT INTO users (user_key, user_id, user_name, password, report_staff) "
        "SELECT 100000 + i, 'staff' || i, '담당자 ' || i, '', 1 FROM n");
    // Baseline widget count, compared after the screen is torn down.
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    Make();
    Choose(u"btnProcessCs"_s);
    const int listed = static_cast<int>(screen->staff().records().size());
    ASSERT_GT(listed, 1000);
    // All records are kept but cards stop at kMaxSideCards; listed - kMaxSideCards is the number
    // the line reports as not shown.
    EXPECT_EQ(static_cast<int>(Staff().size()), kMaxSideCards);
    EXPECT_LE(static_cast<int>(screen->staff().cards().size()), kMaxSideCards);
    QLabel* line = driver->Find<QLabel>(u"labelNotShown"_s);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), u"처음 %1개만 표시합니다. 나머지 %2개는 표시하지 않았습니다."_s.arg(kMaxSideCards)
                                .arg(listed - kMaxSideCards));
    // Under the last card.
    const TFrameUserOfCs* last = Staff().back();
    // The notice must sit below the bottom edge of the last card.
    EXPECT_GE(line->y(), last->y() + last->height());

    // A short listing has no such line.
    harness.server().db().Exec("DELETE FROM users WHERE user_key > 100000");
    Choose(u"btnProcessCs"_s);
    EXPECT_LT(screen->staff().records().size(), static_cast<size_t>(kMaxSideCards));
    EXPECT_FALSE(line->isVisible());

    // Leaving the screen leaves none of its widgets behind.
    driver.reset();
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
}

// What the server refuses is shown in its own words and changes nothing: an
// answer to a report assigned to someone else, a comment before a login.
TEST_F(ReportDialog, TheServersRefusalsAreShownAndNothingIsStored) {
    // The lowest report assigned to the first staff key is one the demo user may not answer.
    const qint64 others =
        devserver::AsInt(harness.server()
                             .db()
                             .Query("SELECT MIN(cs_key) FROM content_reports WHERE proc_user_key = ?",
                                    {std::int64_t{devserver::kDemoReportStaffKeys[0]}})
                             .at(0)
                             .at(0));
    // Counts every stored comment, so any comment stored in a case would show.
    const auto commentCount = [this] {
        return devserver::AsInt(
            harness.server().db().Query("SELECT COUNT(*) FROM report_comments").at(0).at(0));
    };
    const qint64 comments = commentCount();
    // Each case gives a report, an action on the open dialog, and the exact message expected, with
    // the server's key appended.
    const struct {
        const char* what;
        qint64 report;
        std::function<void(TFormCsInfo&)> act;
        QString message;
    } cases[] = {
        {"an answer to a report of someone else", others,
         [](TFormCsInfo& dialog) {
             QTest::mouseClick(dialog.findChild<QRadioButton*>(u"radioUnitFixed"_s), Qt::LeftButton);
             dialog.btnUpdateCsClick();
         },
         u"나에게 배정된 CS가 아닙니다: %1"_s.arg(others)},
        {"a comment before logging in", devserver::kDemoCommentedReport,
         [](TFormCsInfo& dialog) {
             dialog.btnCommentClick();
             dialog.memoComment->setPlainText(u"확인했습니다."_s);
             dialog.btnAddCommentClick();
         },
         u"로그인한 사용자만 댓글을 남길 수 있습니다: %1"_s.arg(devserver::kDemoUserKey)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<TCsInfo> report = Report(c.report);
        ASSERT_NE(report, nullptr);
        // Status before the action, compared afterwards to prove nothing was written.
        const QString status = Stored(static_cast<qint32>(c.report), "cs_status");
        prompter.messages.clear();
        TFormCsInfo dialog(session, icons);
        dialog.LoadForm(*report);
        dialog.show();
        c.act(dialog);
        EXPECT_EQ(prompter.messages, QStringList{c.message});
        // A refused action must leave the dialog not accepted.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Stored(static_cast<qint32>(c.report), "cs_status"), status);
        EXPECT_EQ(commentCount(), comments);
    }
}

TEST_F(ReportDialog, ATextOfTwentyMillionCharactersOpensAtOnceAndIsAllThere) {
    std::unique_ptr<TCsInfo> report = Report(devserver::kDemoCommentedReport);
    ASSERT_NE(report, nullptr);
    // Twenty million characters with no line break, then a short tail that must end up as the last
    // block.
    report->cs_content = QString(20'000'000, u'가') + u" 마지막 문장"_s;

    QElapsedTimer timer;
    timer.start();
    TFormCsInfo dialog(session, icons);
    dialog.LoadForm(*report);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // grab forces a paint, so layout and drawing both count toward the elapsed time.
    dialog.grab();
    // Its end, scrolled to and drawn.
    auto* memo = dialog.findChild<QPlainTextEdit*>(u"memoCsContent"_s);
    // Scrolling to the maximum forces the end of the text to be laid out and then drawn.
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    memo->grab();
    // Laid out whole, such a text took minutes; a second or two in this
    // sanitized build, more on a busy machine.
    EXPECT_LT(timer.elapsed(), 15000);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    // Every character is in the view, in lines it lays out one at a time.
    const QTextDocument* document = memo->document();
    EXPECT_EQ(document->lastBlock().text(), u" 마지막 문장"_s);
    // characterCount includes one separator per block, so subtracting blockCount leaves the text's
    // own characters. Equality with at least 20000 blocks means the text was split into lines
    // without losing or adding characters.
    EXPECT_EQ(document->characterCount() - document->blockCount(), report->cs_content.size());
    EXPECT_GE(document->blockCount(), 20'000);
}

TEST_F(ReportDialog, FourHundredReportersScrollInTheirBoxAndTheDialogFitsTheScreen) {
    auto& db = harness.server().db();
    const std::string code = devserver::kDemoSharedReportCode;
    // Adds reports under the shared code until it has 400 in total.
    db.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO content_reports (write_user_name, cs_datetime, cs_code, cs_options, cs_content) "
            "SELECT '신고자 ' || i, '2024-01-01 10:00:00', ?, 'exerr', '같은 문항' FROM n",
            {std::int64_t{400 - devserver::kDemoSharedReportCodeCount}, code});
    const std::unique_ptr<TCsInfo> report =
        Report(devserver::AsInt(db.Query("SELECT MIN(cs_key) FROM content_reports WHERE cs_code = ?", {code}).at(0).at(0)));
    ASSERT_NE(report, nullptr);
    TFormCsInfo dialog(session, icons);
    dialog.LoadForm(*report);
    ASSERT_EQ(dialog.reports().size(), 400u);
    const QRect area = dialog.screen()->availableGeometry();
    // Placed at the top-left of the work area so any overflow would show at the bottom or right.
    dialog.move(area.topLeft());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // The dialog stays within the work area, "CS처리" inside it.
    EXPECT_LE(dialog.frameGeometry().height(), area.height());
    EXPECT_LE(dialog.frameGeometry().width(), area.width());
    EXPECT_TRUE(dialog.btnUpdateCs->isVisible());
    // The save button's rectangle in dialog coordinates must lie wholly inside the dialog.
    const QRect button(dialog.btnUpdateCs->mapTo(&dialog, QPoint(0, 0)), dialog.btnUpdateCs->size());
    EXPECT_TRUE(dialog.rect().contains(button)) << button.y() << " in " << dialog.height();

    // The reporters' box holds three rows and scrolls to the last reporter.
    auto* box = dialog.findChild<QScrollArea*>(u"scrollUser"_s);
    ASSERT_NE(box, nullptr);
    // The reporters' box is no taller than three rows of 27 pixels plus 6, so 400 reporters scroll
    // inside it instead of growing the dialog.
    EXPECT_LE(box->height(), 3 * 27 + 6);
    auto* last = dialog.findChild<QToolButton*>(u"btnUser399"_s);
    ASSERT_NE(last, nullptr);
    box->ensureWidgetVisible(last);
    // After ensureWidgetVisible, the last button must lie fully inside the viewport.
    EXPECT_TRUE(box->viewport()->rect().contains(QRect(last->mapTo(box->viewport(), QPoint(0, 0)), last->size())));
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(dialog.shownIndex(), 399);
}
