#include "DevServerHarness.h"
#include "ModalDriver.h"
#include "RecordingPrompter.h"
#include "app/FormLogin.h"
#include "app/FormNumiraManager.h"
#include "app/ModalOverlay.h"
#include "app/WindowEffects.h"
#include "screens/common/FormAddCateg.h"
#include "Seed.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// A screen that remembers how often it was loaded and which keys it got.
class TFakeScreen : public TScreenFrame {
public:
    using TScreenFrame::TScreenFrame;
    void LoadFrame() override { ++loads; }
    bool FrameKeyDown(int key, Qt::KeyboardModifiers modifiers) override {
        keys.push_back({key, modifiers});
        return key == Qt::Key_Escape;  // this screen uses Escape itself
    }
    int loads = 0;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
};

TScreenRegistry FakeScreens(std::initializer_list<TScreenKind> kinds) {
    TScreenRegistry registry = ProgramScreens();
    for (const TScreenKind kind : kinds) {
        registry[static_cast<size_t>(kind)].factory = [](TScreenContext& context, QWidget* parent) {
            return new TFakeScreen(context, parent);
        };
    }
    return registry;
}

class MainWindow : public ::testing::Test {
protected:
    void Start(std::initializer_list<TScreenKind> kinds) {
        window = std::make_unique<TFormNumiraManager>(context, FakeScreens(kinds));
        WhenModal<TFormLogin>([](TFormLogin* dialog) {
            dialog->editUserPass->setText("numira-demo");
            dialog->btnLogin->click();
        });
        ASSERT_TRUE(window->FormCreate());
        window->show();
    }
    TFakeScreen* Screen(TScreenKind kind) const { return static_cast<TFakeScreen*>(window->screen(kind)); }
    void Click(TScreenKind kind) { QTest::mouseClick(window->menuButton(kind), Qt::LeftButton); }

    TDevServerHarness harness;
    TRecordingPrompter prompter;
    TUserInfo user;
    TAppContext context{harness.settings(), prompter, user};
    std::unique_ptr<TFormNumiraManager> window;
};

} // namespace

TEST_F(MainWindow, StartsOnTheExamScreenWithTheRestOfTheMenuReadyOrDisabled) {
    Start({TScreenKind::ExamManage, TScreenKind::ExamTextManage});
    ASSERT_NE(Screen(TScreenKind::ExamManage), nullptr);
    EXPECT_EQ(Screen(TScreenKind::ExamManage)->objectName(), "ExamManageFrame");
    EXPECT_EQ(Screen(TScreenKind::ExamManage)->loads, 1);
    EXPECT_TRUE(window->menuButton(TScreenKind::ExamManage)->isChecked());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    const TScreenRegistry registry = ProgramScreens();
    for (const TScreenEntry& entry : registry) {
        QAbstractButton* button = window->menuButton(entry.kind);
        EXPECT_EQ(button->text(), QString::fromUtf8(entry.caption));
        const bool exists = entry.kind == TScreenKind::ExamManage || entry.kind == TScreenKind::ExamTextManage;
        EXPECT_EQ(button->isEnabled(), exists) << entry.buttonName;
        EXPECT_EQ(button->toolTip().isEmpty(), exists) << entry.buttonName;
    }
}

TEST_F(MainWindow, ASecondClickKeepsTheScreenAnotherButtonMakesAFreshOne) {
    Start({TScreenKind::ExamManage, TScreenKind::ExamTextManage});
    TFakeScreen* first = Screen(TScreenKind::ExamManage);
    Click(TScreenKind::ExamManage);
    EXPECT_EQ(Screen(TScreenKind::ExamManage), first);
    EXPECT_EQ(first->loads, 1);

    QPointer<TFakeScreen> destroyed(first);
    Click(TScreenKind::ExamTextManage);
    EXPECT_TRUE(destroyed.isNull());
    EXPECT_EQ(Screen(TScreenKind::ExamManage), nullptr);
    ASSERT_NE(Screen(TScreenKind::ExamTextManage), nullptr);
    EXPECT_TRUE(window->menuButton(TScreenKind::ExamTextManage)->isChecked());
    EXPECT_FALSE(window->menuButton(TScreenKind::ExamManage)->isChecked());

    Click(TScreenKind::ExamManage);
    ASSERT_NE(Screen(TScreenKind::ExamManage), nullptr);
    EXPECT_EQ(Screen(TScreenKind::ExamManage)->loads, 1);
    EXPECT_EQ(Screen(TScreenKind::ExamTextManage), nullptr);
    EXPECT_TRUE(Screen(TScreenKind::ExamManage)->isVisible());
}

TEST_F(MainWindow, KeysReachTheOpenScreenExceptTheStudyBookScreen) {
    Start({TScreenKind::ExamManage, TScreenKind::StudyBookManage});
    auto* field = new QLineEdit(Screen(TScreenKind::ExamManage));
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::keyClick(field, Qt::Key_B);
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    for (const auto& key : Screen(TScreenKind::ExamManage)->keys) {
        if (key.first != Qt::Key_Control) {  // the modifier's own press comes too
            keys.push_back(key);
        }
    }
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], std::make_pair(int(Qt::Key_A), Qt::KeyboardModifiers(Qt::ControlModifier)));
    EXPECT_EQ(keys[1].first, int(Qt::Key_Escape));
    // A key the screen does not use still reaches the focused control.
    EXPECT_EQ(field->text(), "b");

    Click(TScreenKind::StudyBookManage);
    auto* other = new QLineEdit(Screen(TScreenKind::StudyBookManage));
    other->show();
    other->setFocus();
    QTest::keyClick(other, Qt::Key_C);
    EXPECT_TRUE(Screen(TScreenKind::StudyBookManage)->keys.empty());
}

TEST_F(MainWindow, OverlayCoversTheWindowExactlyWhileADialogIsOpen) {
    Start({TScreenKind::ExamManage});
    ASSERT_NE(window->overlay(), nullptr);
    EXPECT_FALSE(window->overlay()->isVisible());
    bool coveredWhileOpen = false;
    WhenModal<QDialog>([&](QDialog* dialog) {
        coveredWhileOpen =
            window->overlay()->isVisible() && window->overlay()->geometry() == window->rect();
        dialog->accept();
    });
    QDialog dialog(window.get());
    dialog.exec();
    EXPECT_TRUE(coveredWhileOpen);
    EXPECT_FALSE(window->overlay()->isVisible());

    // Message boxes count too: the shell reports operations it lacks.
    window->ShowFormCsInfo(TCsInfo{});
    EXPECT_EQ(prompter.messages, QStringList{QString::fromUtf8(kNotAvailableText)});
}

TEST_F(MainWindow, ClosingFreesTheScreenAndTheIconLists) {
    Start({TScreenKind::ExamManage});
    EXPECT_TRUE(window->icons().isLoaded());
    QPointer<TScreenFrame> screen(window->screen(TScreenKind::ExamManage));
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(screen.isNull());
    EXPECT_FALSE(window->icons().isLoaded());
}

namespace {
class TFakeBookMaker : public TStudyBookMakeScreen {
public:
    using TStudyBookMakeScreen::TStudyBookMakeScreen;
    void LoadStudyBook(const TStudyBookInfo& book) override { books << book.studybook_key; }
    void InitFrame() override { ++inits; }
    QList<qint32> books;
    int inits = 0;
};
} // namespace

TEST_F(MainWindow, TheCompositionScreenOpensBesideTheStudyBookScreen) {
    Start({TScreenKind::ExamManage, TScreenKind::StudyBookManage});
    window->setStudyBookMakeFactory(
        [](TScreenContext& context, QWidget* parent) { return new TFakeBookMaker(context, parent); });
    Click(TScreenKind::StudyBookManage);
    TScreenFrame* books = window->screen(TScreenKind::StudyBookManage);
    TStudyBookInfo book;
    book.studybook_key = 42;
    window->ShowFrameStudyBookMake(book);
    auto* maker = static_cast<TFakeBookMaker*>(window->studyBookMakeScreen());
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(maker->objectName(), "StudyBookMakeFrame");
    EXPECT_EQ(maker->books, QList<qint32>{42});
    EXPECT_EQ(maker->inits, 1);
    EXPECT_TRUE(maker->isVisible());
    EXPECT_FALSE(books->isVisible());
    // The study book screen kept its state: it is the same screen.
    window->ClearStydyBookMakeFrame();
    EXPECT_EQ(window->studyBookMakeScreen(), nullptr);
    EXPECT_EQ(window->screen(TScreenKind::StudyBookManage), books);
    EXPECT_TRUE(books->isVisible());

    // Another screen replaces both.
    window->ShowFrameStudyBookMake(book);
    QPointer<TStudyBookMakeScreen> open(window->studyBookMakeScreen());
    Click(TScreenKind::ExamManage);
    EXPECT_TRUE(open.isNull());
    EXPECT_EQ(window->screen(TScreenKind::StudyBookManage), nullptr);
}

namespace {

// Turns the window animations on for a test's length.
struct TAnimationsOn {
    TAnimationsOn() { ForceWindowAnimations(true); }
    ~TAnimationsOn() { ForceWindowAnimations(false); }
};

} // namespace

TEST_F(MainWindow, DialogsSlideShutAfterTheirResultIsTaken) {
    Start({TScreenKind::ExamManage});
    TAnimationsOn animations;
    TCategoryInfo parent;
    parent.cl_key = devserver::kDemoInnerFolder;
    parent.depth = 2;
    struct Case {
        const char* name;
        std::function<void()> answer;
        std::function<bool()> open;  // true when the result came back as given
    } cases[] = {
        {"the folder dialog, added",
         [] {
             WhenModal<TFormAddCateg>([](TFormAddCateg* dialog) {
                 dialog->editCategName->setText(u"닫히며 미끄러지는 단원"_s);
                 dialog->btnAddCategClick();
             });
         },
         [&] {
             const std::unique_ptr<TCategoryInfo> created = window->ShowFormAddCateg(
                 parent, QString(), QPoint(200, 100), u"상위"_s,
                 u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/createCategItem.json"_s,
                 u"add_categ"_s);
             return created && created->cl_name == u"닫히며 미끄러지는 단원"_s && created->cl_key > 0;
         }},
        {"the folder dialog, cancelled",
         [] { WhenModal<TFormAddCateg>([](TFormAddCateg* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }); },
         [&] {
             return window->ShowFormAddCateg(parent, QString(), QPoint(200, 100), u"상위"_s, u"/x"_s,
                                             u"add_categ"_s) == nullptr;
         }},
    };
    for (const Case& c : cases) {
        c.answer();
        EXPECT_TRUE(c.open()) << c.name;
        // The dialog is gone; its picture slides upwards in its place and
        // goes away by itself.
        QPointer<QLabel> standIn = window->findChild<QLabel*>(u"windowSlidingUp"_s);
        ASSERT_FALSE(standIn.isNull()) << c.name;
        EXPECT_TRUE(standIn->isVisible()) << c.name;
        const QImage picture = standIn->pixmap().toImage();
        EXPECT_EQ(picture.size(), standIn->size()) << c.name;
        // The controls are in the picture, not only the dialog's background.
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 3) {
            for (int x = 0; x < picture.width(); x += 3) {
                colours.insert(picture.pixel(x, y));
            }
        }
        EXPECT_GT(colours.size(), 8) << c.name;
        const int startY = standIn->y();
        EXPECT_TRUE(QTest::qWaitFor([&] { return standIn.isNull() || standIn->y() < startY - 20; }, 1000)) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return standIn.isNull(); }, 2000)) << c.name;
    }
}
