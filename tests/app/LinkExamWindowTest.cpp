#include "DevServerHarness.h"
#include "ModalDriver.h"
#include "RecordingPrompter.h"
#include "Seed.h"
#include "app/FormLogin.h"
#include "app/FormNumiraManager.h"
#include "screens/linkexams/FrameLinkExamManage.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

TEST(LinkExamWindow, TheMenuButtonOpensTheLinkExamScreenAndKeysReachIt) {
    TDevServerHarness harness;
    TRecordingPrompter prompter;
    TUserInfo user;
    TAppContext context{harness.settings(), prompter, user};
    TFormNumiraManager window(context, ProgramScreens());
    WhenModal<TFormLogin>([](TFormLogin* dialog) {
        dialog->editUserPass->setText("numira-demo");
        dialog->btnLogin->click();
    });
    ASSERT_TRUE(window.FormCreate());
    window.show();

    QTest::mouseClick(window.menuButton(TScreenKind::LinkExamManage), Qt::LeftButton);
    auto* screen = qobject_cast<TFrameLinkExamManage*>(window.screen(TScreenKind::LinkExamManage));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->objectName(), "LinkExamManageFrame");
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(window.screen(TScreenKind::ExamManage), nullptr);

    // The stage buttons fill the tree.
    QTest::mouseClick(screen->findChild<QWidget*>(u"btnGradeMid"_s), Qt::LeftButton);
    QTreeWidget* view = screen->findChild<QTreeWidget*>();
    ASSERT_NE(view, nullptr);
    EXPECT_GT(view->topLevelItem(0)->childCount(), 0);

    // Ctrl+F pressed anywhere in the window opens the search panel.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(screen->findChild<QWidget*>(u"panelSearch"_s)->isVisible());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
}
