/*
 * Checks the link-exam screen inside the signed-in main window. Its menu button shows the screen
 * while the exam screen is absent, its stage buttons fill the tree, and Ctrl+F opens the search
 * panel. The info dialog is placed relative to a given point but kept inside the primary screen's
 * available area.
 */
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "Seed.h"
#include "screens/linkexams/FormLinkExamInfo.h"
#include "screens/linkexams/FrameLinkExamManage.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

class LinkExamWindow : public ::testing::Test, public TMainWindowFixture {};

} // namespace

TEST_F(LinkExamWindow, TheMenuButtonOpensTheLinkExamScreenAndKeysReachIt) {
    SignIn();
    TFormNumiraManager& window = *this->window;

    QTest::mouseClick(window.menuButton(TScreenKind::LinkExamManage), Qt::LeftButton);
    auto* screen = qobject_cast<TFrameLinkExamManage*>(window.screen(TScreenKind::LinkExamManage));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->objectName(), "LinkExamManageFrame");
    EXPECT_TRUE(screen->isVisible());
    // While the link-exam screen is open, the window holds no exam screen.
    EXPECT_EQ(window.screen(TScreenKind::ExamManage), nullptr);

    // The stage buttons fill the tree.
    QTest::mouseClick(screen->findChild<QWidget*>(u"btnGradeMid"_s), Qt::LeftButton);
    QTreeWidget* view = screen->findChild<QTreeWidget*>();
    ASSERT_NE(view, nullptr);
    // At least one child under the first top-level item shows that the stage button filled the
    // tree.
    EXPECT_GT(view->topLevelItem(0)->childCount(), 0);

    // Ctrl+F pressed anywhere in the window opens the search panel.
    view->setFocus();
    // The key is sent to the tree, not to the screen, so the shortcut must work from a child
    // widget that has focus.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(screen->findChild<QWidget*>(u"panelSearch"_s)->isVisible());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
}

TEST_F(LinkExamWindow, TheInfoDialogOpensBesideTheCodeLabelInsideTheScreen) {
    SignIn();
    TFormNumiraManager& window = *this->window;

    TLinkExamInfo linkExam;
    linkExam.exam_key = 1204051;
    linkExam.linkexam_key = devserver::kDemoFirstLinkExamKey;
    linkExam.difficulty = u"d2"_s;
    linkExam.obj_option = u"D"_s;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QPoint at;
        // The expected position is 80 pixels left of and 10 below the point, capped so the dialog
        // stays 30 pixels inside the area; right() + 1 is the area's outer edge. With a 1920x1080
        // area at the origin and the point (1919, 1079), x = min(1839, 930) = 930 and y =
        // min(1089, 450) = 450.
        QPoint expected(QSize size, const QRect& area) const {
            return {std::min(at.x() - 80, area.right() + 1 - size.width() - 30),
                    std::min(at.y() + 10, area.bottom() + 1 - size.height() - 30)};
        }
    } cases[] = {{area.topLeft() + QPoint(200, 100)}, {area.bottomRight()}};
    for (const Case& c : cases) {
        QPoint shownAt;
        QString caption;
        WhenModal<TFormLinkExamInfo>([&](TFormLinkExamInfo* dialog) {
            shownAt = dialog->pos();
            caption = dialog->windowTitle();
            dialog->reject();
        });
        window.ShowFormLinkExamInfo(linkExam, c.at);
        EXPECT_EQ(caption, "문제 상세 정보 - 1204051");
        // The expected spot is worked out for a 960x600 dialog.
        EXPECT_EQ(shownAt, c.expected(QSize(960, 600), area)) << c.at.x() << "," << c.at.y();
    }
}
