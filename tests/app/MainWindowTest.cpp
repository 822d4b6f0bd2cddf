/*
 * Drives the main window through gtest cases built on TMainWindowFixture, which supplies the
 * window, the prompter, the context and the harness with its database. Start signs in with a
 * registry in which the listed screen kinds are built as TFakeScreen, a frame that counts its
 * loads and records the keys it receives; every other kind keeps the program's own factory. Tests
 * then click menu buttons or call the window's Show methods and check which screens exist, which
 * button is checked, the overlay, dialog geometry, and what reached the prompter or the database.
 * Each modal dialog's answer is armed with WhenModal before the call that runs it, because that
 * call blocks until the handler closes the dialog.
 */
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "ScreenDriver.h"
#include "app/FormNumiraManager.h"
#include "app/ModalOverlay.h"
#include "app/WindowEffects.h"
#include "screens/common/FormAddCateg.h"
#include "screens/exams/FormExamPreview.h"
#include "screens/linkexams/FrameExamBatch.h"
#include "screens/linkexams/FormAddPat.h"
#include "screens/linkexams/FormSelectedPat.h"
#include "Seed.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QScreen>
#include <QTest>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// A screen that remembers how often it was loaded and which keys it got.
class TFakeScreen : public TScreenFrame {
public:
    using TScreenFrame::TScreenFrame;
    // The tests expect 1 right after sign-in and after a re-click, so a second load would mean the
    // window reloaded a screen it kept.
    void LoadFrame() override { ++loads; }
    // Records every key it receives, including the bare press of a modifier such as Control.
    // Returning true only for Escape lets the test check that a key returning false, such as B,
    // still reaches the focused line edit.
    bool FrameKeyDown(int key, Qt::KeyboardModifiers modifiers) override {
        keys.push_back({key, modifiers});
        return key == Qt::Key_Escape;  // this screen uses Escape itself
    }
    int loads = 0;
    // Keys are stored in order of arrival, so index 0 is the first key delivered.
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
};

// Starts from the program's full registry, so captions, button names and kinds without a factory
// stay as the program defines them; only the factory of each listed kind is replaced. Entries are
// indexed by the kind's numeric value. An empty list returns the program's own screens unchanged.
TScreenRegistry FakeScreens(std::initializer_list<TScreenKind> kinds) {
    TScreenRegistry registry = ProgramScreens();
    for (const TScreenKind kind : kinds) {
        registry[static_cast<size_t>(kind)].factory = [](TScreenContext& context, QWidget* parent) {
            return new TFakeScreen(context, parent);
        };
    }
    return registry;
}

// The fixture base provides window, prompter, context and harness; the helpers below only wrap
// calls on window.
class MainWindow : public ::testing::Test, public TMainWindowFixture {
protected:
    void Start(std::initializer_list<TScreenKind> kinds) {
        SignIn(FakeScreens(kinds));
    }
    // The static_cast is unchecked, so this is only meaningful for kinds passed to Start; for a
    // kind that is not open, the null result passes through the cast as nullptr.
    TFakeScreen* Screen(TScreenKind kind) const { return static_cast<TFakeScreen*>(window->screen(kind)); }
    // A real mouse click, so the screen switch goes through the same button path a user would
    // take.
    void Click(TScreenKind kind) { QTest::mouseClick(window->menuButton(kind), Qt::LeftButton); }

};

} // namespace

TEST_F(MainWindow, StartsOnTheExamScreenWithTheRestOfTheMenuReadyOrDisabled) {
    Start({TScreenKind::ExamManage, TScreenKind::ExamTextManage});
    ASSERT_NE(Screen(TScreenKind::ExamManage), nullptr);
    // The object name is not set by TFakeScreen, so it comes from the window when it creates the
    // screen.
    EXPECT_EQ(Screen(TScreenKind::ExamManage)->objectName(), "ExamManageFrame");
    EXPECT_EQ(Screen(TScreenKind::ExamManage)->loads, 1);
    EXPECT_TRUE(window->menuButton(TScreenKind::ExamManage)->isChecked());
    // All messages are joined into one string so a failure prints every one of them.
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    // Every button is checked against the program's own registry: a button is enabled exactly when
    // its entry has a factory, and only disabled buttons carry a tooltip.
    const TScreenRegistry registry = ProgramScreens();
    for (const TScreenEntry& entry : registry) {
        QAbstractButton* button = window->menuButton(entry.kind);
        EXPECT_EQ(button->text(), QString::fromUtf8(entry.caption));
        // A std::function converts to true only when it holds a target, so kinds without a factory
        // count as missing.
        const bool exists = static_cast<bool>(entry.factory);
        EXPECT_EQ(button->isEnabled(), exists) << entry.buttonName;
        EXPECT_EQ(button->toolTip().isEmpty(), exists) << entry.buttonName;
    }
}

// A click on the already open screen keeps the same object without reloading it. Another button
// destroys the previous screen, and returning to it builds a new one.
TEST_F(MainWindow, ASecondClickKeepsTheScreenAnotherButtonMakesAFreshOne) {
    Start({TScreenKind::ExamManage, TScreenKind::ExamTextManage});
    TFakeScreen* first = Screen(TScreenKind::ExamManage);
    Click(TScreenKind::ExamManage);
    EXPECT_EQ(Screen(TScreenKind::ExamManage), first);
    EXPECT_EQ(first->loads, 1);

    // QPointer clears itself when the object is deleted, so the check below cannot touch a
    // dangling pointer.
    QPointer<TFakeScreen> destroyed(first);
    Click(TScreenKind::ExamTextManage);
    // The test checks this right after the click without spinning the event loop, so the old
    // screen must already be deleted by then.
    EXPECT_TRUE(destroyed.isNull());
    EXPECT_EQ(Screen(TScreenKind::ExamManage), nullptr);
    ASSERT_NE(Screen(TScreenKind::ExamTextManage), nullptr);
    EXPECT_TRUE(window->menuButton(TScreenKind::ExamTextManage)->isChecked());
    EXPECT_FALSE(window->menuButton(TScreenKind::ExamManage)->isChecked());

    Click(TScreenKind::ExamManage);
    ASSERT_NE(Screen(TScreenKind::ExamManage), nullptr);
    // The object is new, so a count of 1 shows it was loaded once, not that the count carried
    // over.
    EXPECT_EQ(Screen(TScreenKind::ExamManage)->loads, 1);
    EXPECT_EQ(Screen(TScreenKind::ExamTextManage), nullptr);
    EXPECT_TRUE(Screen(TScreenKind::ExamManage)->isVisible());
}

// ExamBatch is not in the fake list, so the real TFrameExamBatch is built. qobject_cast yields
// null if the window built anything else.
TEST_F(MainWindow, ThePlacementButtonOpensThePlacementScreen) {
    Start({TScreenKind::ExamManage, TScreenKind::ExamTextManage});
    EXPECT_EQ(window->menuButton(TScreenKind::ExamBatch)->text(), u"문항배치"_s);
    Click(TScreenKind::ExamBatch);
    auto* screen = qobject_cast<TFrameExamBatch*>(window->screen(TScreenKind::ExamBatch));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(window->menuButton(TScreenKind::ExamBatch)->isChecked());
    // No stage is chosen yet: the link-exam tree is empty.
    auto* tree = screen->findChild<QTreeWidget*>(u"treeLinkExamCategory"_s);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

// Keys typed into a field inside the open screen are first offered to the screen's FrameKeyDown.
// The study book screen gets no keys at all, even though a TFakeScreen records everything it is
// given.
TEST_F(MainWindow, KeysReachTheOpenScreenExceptTheStudyBookScreen) {
    Start({TScreenKind::ExamManage, TScreenKind::StudyBookManage});
    // The field is parented to the screen so that keyboard focus lies inside it.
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
    // Ctrl+A, Escape and B give exactly three entries once the Control press is dropped.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], std::make_pair(int(Qt::Key_A), Qt::KeyboardModifiers(Qt::ControlModifier)));
    // Only the key code is compared for Escape; its modifiers are not checked.
    EXPECT_EQ(keys[1].first, int(Qt::Key_Escape));
    // A key the screen does not use still reaches the focused control.
    EXPECT_EQ(field->text(), "b");

    // Switching screens destroys the exam screen together with the field created on it.
    Click(TScreenKind::StudyBookManage);
    auto* other = new QLineEdit(Screen(TScreenKind::StudyBookManage));
    other->show();
    other->setFocus();
    QTest::keyClick(other, Qt::Key_C);
    // The list stays empty although the fake would record any key it is given, so the window does
    // not pass keys to this kind.
    EXPECT_TRUE(Screen(TScreenKind::StudyBookManage)->keys.empty());
}

TEST_F(MainWindow, OverlayCoversTheWindowExactlyWhileADialogIsOpen) {
    Start({TScreenKind::ExamManage});
    ASSERT_NE(window->overlay(), nullptr);
    EXPECT_FALSE(window->overlay()->isVisible());
    bool coveredWhileOpen = false;
    // The handler runs while the dialog is modal. The overlay's geometry is in window coordinates,
    // so equality with rect() means it covers the whole client area.
    WhenModal<QDialog>([&](QDialog* dialog) {
        coveredWhileOpen =
            window->overlay()->isVisible() && window->overlay()->geometry() == window->rect();
        dialog->accept();
    });
    QDialog dialog(window.get());
    // exec blocks until the armed handler accepts the dialog.
    dialog.exec();
    EXPECT_TRUE(coveredWhileOpen);
    // The window's frame, not its client area, starts at the work area's
    // corner (the offscreen platform draws a frame of its own too).
    EXPECT_EQ(window->frameGeometry().topLeft(), QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    // The overlay is hidden again as soon as exec returns.
    EXPECT_FALSE(window->overlay()->isVisible());

    // Message boxes count too: the shell reports operations it lacks.
    window->ShowFormFileFormat();
    // Exactly one message is expected, and it must be the not-available text.
    EXPECT_EQ(prompter.messages, QStringList{QString::fromUtf8(kNotAvailableText)});
}

TEST_F(MainWindow, ClosingFreesTheScreenAndTheIconLists) {
    Start({TScreenKind::ExamManage});
    EXPECT_TRUE(window->icons().isLoaded());
    QPointer<TScreenFrame> screen(window->screen(TScreenKind::ExamManage));
    window->close();
    // qWaitFor spins the event loop, which lets the close and any deferred deletions run before
    // the checks below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }));
    EXPECT_TRUE(screen.isNull());
    EXPECT_FALSE(window->icons().isLoaded());
}

namespace {
// Records the keys of loaded books and how often InitFrame ran. closeFromHandler lets the test run
// code from within a call made on the maker itself.
class TFakeBookMaker : public TStudyBookMakeScreen {
public:
    using TStudyBookMakeScreen::TStudyBookMakeScreen;
    void LoadStudyBook(const TStudyBookInfo& book) override { books << book.studybook_key; }
    void InitFrame() override { ++inits; }
    QList<qint32> books;
    int inits = 0;
    // Set by the test before it is invoked; calling it while empty would throw
    // std::bad_function_call.
    std::function<void()> closeFromHandler;
};
} // namespace

TEST_F(MainWindow, TheCompositionScreenOpensBesideTheStudyBookScreen) {
    Start({TScreenKind::ExamManage, TScreenKind::StudyBookManage});
    // The factory is replaced after sign-in and before ShowFrameStudyBookMake, which is the call
    // that uses it.
    window->setStudyBookMakeFactory(
        [](TScreenContext& context, QWidget* parent) { return new TFakeBookMaker(context, parent); });
    Click(TScreenKind::StudyBookManage);
    TScreenFrame* books = window->screen(TScreenKind::StudyBookManage);
    TStudyBookInfo book;
    book.studybook_key = 42;
    // Book key 42 should be loaded exactly once, giving books == {42} and inits == 1.
    window->ShowFrameStudyBookMake(book);
    auto* maker = static_cast<TFakeBookMaker*>(window->studyBookMakeScreen());
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(maker->objectName(), "StudyBookMakeFrame");
    EXPECT_EQ(maker->books, QList<qint32>{42});
    EXPECT_EQ(maker->inits, 1);
    EXPECT_TRUE(maker->isVisible());
    EXPECT_FALSE(books->isVisible());
    // The study book screen kept its state: it is the same screen. The
    // composition screen may close itself from one of its own handlers: it
    // stays alive until the handler has returned.
    bool aliveAfterwards = false;
    QPointer<TFakeBookMaker> closing(maker);
    // The lambda captures locals by reference and is only run while they are still in scope.
    maker->closeFromHandler = [&] {
        window->ClearStydyBookMakeFrame();
        aliveAfterwards = !closing.isNull() && maker->objectName() == "StudyBookMakeFrame";
    };
    // With the maker as context and both on the same thread, the functor runs at once, so
    // ClearStydyBookMakeFrame executes while a call on the maker is on the stack. The maker must
    // still be alive when that call returns.
    QMetaObject::invokeMethod(maker, [maker] { maker->closeFromHandler(); });
    EXPECT_TRUE(aliveAfterwards);
    // Deletion is deferred; the test polls for up to 1000 ms until the QPointer clears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 1000));
    EXPECT_EQ(window->studyBookMakeScreen(), nullptr);
    EXPECT_EQ(window->screen(TScreenKind::StudyBookManage), books);
    EXPECT_TRUE(books->isVisible());

    // Another screen replaces both.
    window->ShowFrameStudyBookMake(book);
    QPointer<TStudyBookMakeScreen> open(window->studyBookMakeScreen());
    // A different menu button removes both the composition screen and the study book screen it
    // covered.
    Click(TScreenKind::ExamManage);
    EXPECT_TRUE(open.isNull());
    EXPECT_EQ(window->screen(TScreenKind::StudyBookManage), nullptr);
}

namespace {

// A local exam with its pictures (and a local passage when asked), so that a
// preview of it has its final size as soon as it is loaded.
TExamInfo LocalPreviewExam(const TFolderLayout& layout, qint32 key, bool withPassage) {
    // The is_local flag and the local folder names make the preview read its pictures from the
    // folders built below.
    TExamInfo exam;
    exam.exam_key = key;
    exam.exam_name = u"미리보기 문항"_s;
    exam.difficulty = u"d1"_s;
    exam.obj_option = u"D"_s;
    exam.is_local = true;
    exam.exam_local = u"local_exam"_s;
    // A 400 by 300 white picture is saved as each zoom image, so the preview has an image of known
    // size as soon as it loads.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString examFolder = layout.GetLocalContentFolder(key, u"exam"_s, u"local_exam"_s);
    // QImage::save does not create folders, so the path is made first.
    QDir().mkpath(examFolder);
    picture.save(u"%1/%2-examzoom-obj.png"_s.arg(examFolder).arg(key));
    if (withPassage) {
        // The passage key is the exam key plus one; for exam 311 the passage picture is saved as
        // 312-zoom-text.png.
        exam.examtext_key = key + 1;
        exam.examtext_local = u"local_examtext"_s;
        const QString textFolder = layout.GetLocalContentFolder(key + 1, u"examtext"_s, u"local_examtext"_s);
        QDir().mkpath(textFolder);
        picture.save(u"%1/%2-zoom-text.png"_s.arg(textFolder).arg(key + 1));
    }
    return exam;
}

// Turns the window animations on for a test's length.
struct TAnimationsOn {
    // RAII: the destructor turns animations off again even when a fatal assertion ends the test
    // early.
    TAnimationsOn() { ForceWindowAnimations(true); }
    ~TAnimationsOn() { ForceWindowAnimations(false); }
};

} // namespace

TEST_F(MainWindow, PreviewsOpenBesideThePointOverTheGrayCover) {
    Start({TScreenKind::ExamManage});
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint origin = area.topLeft();
    const TExamInfo alone = LocalPreviewExam(context.layout, 301, false);
    const TExamInfo withPassage = LocalPreviewExam(context.layout, 311, true);
    TExamTextInfo passage;
    passage.examtext_key = withPassage.examtext_key;
    passage.examtext_local = u"local_examtext"_s;
    // A server exam that is not local, opened through ShowFormExamPreview, the path described as
    // "by keys".
    const qint32 serverExam = devserver::kDemoFirstExamKey + 10;

    struct Case {
        const char* name;
        std::function<void(QPoint)> open;
        QPoint pt;
        QPoint expected;
        int width;
    } cases[] = {
        {"100 right of and 180 above the point",
         [&](QPoint pt) { window->ShowFormContentsPreview(alone, u"obj"_s, pt); }, origin + QPoint(100, 250),
         origin + QPoint(200, 70), 490},
        {"a preview may start above the screen",
         [&](QPoint pt) { window->ShowFormContentsPreview(alone, u"obj"_s, pt); }, origin + QPoint(100, 100),
         origin + QPoint(200, -80), 490},
        {"by keys it starts 50 from the top instead",
         [&](QPoint pt) {
             // Unlike the other cases, this path does not leave a negative top; it is replaced by
             // 50.
             window->ShowFormExamPreview(serverExam, 0, pt, u"obj"_s, u"d2"_s, u"exam"_s, u"문항"_s);
         },
         origin + QPoint(100, 100), origin + QPoint(200, 50), 480},
        {"without a passage, 490 wide at the right edge",
         [&](QPoint pt) { window->ShowFormContentsPreview(alone, u"obj"_s, pt); },
         QPoint(area.right() - 50, origin.y() + 250), QPoint(area.x() + area.width() - 490 - 10, origin.y() + 70),
         490},
        {"with a passage at the right edge",
         [&](QPoint pt) { window->ShowFormContentsPreview(withPassage, u"obj"_s, pt); },
         QPoint(area.right() - 50, origin.y() + 250), QPoint(area.x() + area.width() - 950 - 10, origin.y() + 70),
         950},
        {"a passage at the bottom right corner", [&](QPoint pt) { window->ShowFormExamTextPreview(passage, pt); },
         area.bottomRight(), QPoint(area.x() + area.width() - 950 - 10, area.y() + area.height() - 510 - 10), 950},
    };
    for (const Case& c : cases) {
        QRect shown;
        bool covered = false;
        // Armed anew for each case before it opens. It records geometry and overlay state while
        // the dialog is modal, then closes it with Escape.
        WhenModal<TFormExamPreview>([&](TFormExamPreview* dialog) {
            // frameGeometry includes the window frame, and the expected positions are for the
            // frame's corner.
            shown = dialog->frameGeometry();
            covered = window->overlay()->isVisible();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // Example for the first case: the point is origin+(100,250), and the expected corner
        // origin+(200,70) is 100 to the right and 180 above it.
        c.open(c.pt);
        EXPECT_EQ(shown.topLeft(), c.expected) << c.name;
        EXPECT_EQ(shown.width(), c.width) << c.name;
        EXPECT_TRUE(covered) << c.name;
        // The overlay must be hidden again after each close, so every case starts uncovered.
        EXPECT_FALSE(window->overlay()->isVisible()) << c.name;
    }
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(MainWindow, DialogsSlideShutAfterTheirResultIsTaken) {
    Start({TScreenKind::ExamManage});
    TAnimationsOn animations;
    TCategoryInfo parent;
    parent.cl_key = devserver::kDemoInnerFolder;
    parent.depth = 2;
    const TExamInfo exam = LocalPreviewExam(context.layout, 401, true);
    struct Case {
        const char* name;
        std::function<void()> answer;
        std::function<bool()> open;  // true when the result came back as given
    } cases[] = {
        {"the folder dialog, added",
         [] {
             // Fills in a name and presses add, as a user would.
             WhenModal<TFormAddCateg>([](TFormAddCateg* dialog) {
                 dialog->editCategName->setText(u"닫히며 미끄러지는 단원"_s);
                 dialog->btnAddCategClick();
             });
         },
         [&] {
             // A null result means the dialog was cancelled. Otherwise the name must come back
             // unchanged with a key above zero from the server.
             const std::unique_ptr<TCategoryInfo> created = window->ShowFormAddCateg(
                 parent, QString(), QPoint(200, 100), u"상위"_s,
                 u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/createCategItem.json"_s,
                 u"add_categ"_s);
             return created && created->cl_name == u"닫히며 미끄러지는 단원"_s && created->cl_key > 0;
         }},
        {"the folder dialog, cancelled",
         [] { WhenModal<TFormAddCateg>([](TFormAddCateg* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }); },
         [&] {
             // Escape must make the call return null instead of a category.
             return window->ShowFormAddCateg(parent, QString(), QPoint(200, 100), u"상위"_s, u"/x"_s,
                                             u"add_categ"_s) == nullptr;
         }},
        {"the preview",
         [] { WhenModal<TFormExamPreview>([](TFormExamPreview* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }); },
         [&] {
             // The preview returns nothing, so this case only checks the slide that follows.
             window->ShowFormContentsPreview(exam, u"obj"_s, QPoint(100, 300));
             return true;
         }},
    };
    for (const Case& c : cases) {
        // Arms the answer first, because open() blocks inside the dialog's exec.
        c.answer();
        EXPECT_TRUE(c.open()) << c.name;
        // The dialog is gone; its picture slides upwards in its place and
        // goes away by itself.
        QPointer<QLabel> standIn = window->findChild<QLabel*>(u"windowSlidingUp"_s);
        ASSERT_FALSE(standIn.isNull()) << c.name;
        EXPECT_TRUE(standIn->isVisible()) << c.name;
        // The label's pixmap is expected to match the label's own size.
        const QImage picture = standIn->pixmap().toImage();
        EXPECT_EQ(picture.size(), standIn->size()) << c.name;
        // The controls are in the picture, not only the dialog's background.
        QSet<QRgb> colours;
        // Every third pixel in each direction is sampled. More than 8 distinct colours show the
        // captured controls, not just a plain background.
        for (int y = 0; y < picture.height(); y += 3) {
            for (int x = 0; x < picture.width(); x += 3) {
                colours.insert(picture.pixel(x, y));
            }
        }
        EXPECT_GT(colours.size(), 8) << c.name;
        const int startY = standIn->y();
        // Within 1 s the label must have moved more than 20 pixels up from its start, or already
        // be gone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return standIn.isNull() || standIn->y() < startY - 20; }, 1000)) << c.name;
        // It must delete itself within 2 s.
        EXPECT_TRUE(QTest::qWaitFor([&] { return standIn.isNull(); }, 2000)) << c.name;
    }
}

TEST_F(MainWindow, ACardPictureOpensItsPreviewOnBothScreens) {
    // No fakes, so both screens are the program's real card-list screens.
    Start({});
    struct Case {
        TScreenKind screen;
        qint32 folder;
    } cases[] = {{TScreenKind::ExamManage, devserver::kDemoManyExamsFolder},
                 {TScreenKind::ExamTextManage, devserver::kDemoPassageFolder}};
    for (const Case& c : cases) {
        Click(c.screen);
        auto* screen = qobject_cast<TCardListScreen*>(window->screen(c.screen));
        ASSERT_NE(screen, nullptr);
        TScreenDriver driver(screen);
        std::vector<qint32> path;
        // Walks from the folder up through parent_key until a key of 0 or less, inserting at the
        // front, so the path runs root first. Example: folder F with parent P whose parent is 0
        // gives {P, F}.
        for (qint64 key = c.folder; key > 0;) {
            path.insert(path.begin(), static_cast<qint32>(key));
            // at(0) throws if a key in the chain has no row in categories.
            key = devserver::AsInt(
                harness.server().db().Query("SELECT parent_key FROM categories WHERE cl_key = ?", {key}).at(0).at(0));
        }
        ASSERT_NE(driver.OpenPath(path), nullptr);
        TCardBase* card = driver.CardAt(3);
        ASSERT_NE(card, nullptr);
        // The exam key is read from the card's label text.
        const qint32 key = card->findChild<QLabel*>(u"labelContentKey"_s)->text().toInt();
        qint32 shownExam = -1;
        bool passageShown = false;
        WhenModal<TFormExamPreview>([&](TFormExamPreview* dialog) {
            shownExam = dialog->shownExamKey();
            passageShown = dialog->isPassageShown();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // A click on the card's picture must open the preview; the armed handler records the shown
        // exam key and whether a passage is shown.
        TScreenDriver::ClickIn(card, u"imageCard"_s);
        if (c.screen == TScreenKind::ExamManage) {
            EXPECT_EQ(shownExam, key);
        } else {
            // The passage's first exam, or none for a passage no exam uses.
            EXPECT_TRUE(passageShown);
            EXPECT_NE(shownExam, -1);
        }
    }
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(MainWindow, ThePatternDialogsAnswerTheirCallers) {
    Start({TScreenKind::ExamManage});
    WhenModal<TFormSelectedPat>([](TFormSelectedPat* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    // Escape cancels, and the call returns 0.
    EXPECT_EQ(window->ShowFormSelectedPat(), 0);

    // 2022 › 중1 › 1학기, down to the demo pattern group; its first pattern.
    WhenModal<TFormSelectedPat>([](TFormSelectedPat* dialog) {
        // Grade 7, then munit, sunit and punit in turn, each selected by a click.
        dialog->curriculum()->btnGradeClick(7);
        TCategoryNode* node = dialog->tree()->rootNode(0);
        for (const int key : {devserver::kDemoPatternMunit, devserver::kDemoPatternSunit, devserver::kDemoPatternPunit}) {
            // After a failed lookup, node stays null and the later clicks are skipped.
            node = node ? dialog->tree()->FindChild(node, key) : nullptr;
            if (node) {
                dialog->tree()->treeCategoryClick(node);
            }
        }
        if (auto* select = dialog->findChild<QPushButton*>(u"btnSelPat1"_s)) {
            select->click();
        } else {
            // Rejecting keeps exec from blocking when the select button is missing; the call then
            // returns 0 and the comparison below fails.
            dialog->reject();
        }
    });
    // The expected answer is the unit's first non-deleted pattern, ordered by block_order and then
    // by pat_key.
    const auto first = harness.server().db().Query(
        "SELECT pat_key FROM patterns WHERE punit_key = ? AND status <> 'deleted' ORDER BY block_order, pat_key "
        "LIMIT 1",
        {std::int64_t{devserver::kDemoPatternPunit}});
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(window->ShowFormSelectedPat(), devserver::AsInt(first[0][0]));

    TCategoryInfo unit;
    unit.cl_key = devserver::kDemoPatternPunit;
    unit.munit_key = devserver::kDemoPatternMunit;
    unit.sunit_key = devserver::kDemoPatternSunit;
    unit.punit_key = devserver::kDemoPatternPunit;
    WhenModal<TFormAddPat>([](TFormAddPat* dialog) {
        // Type index 2 is expected to be stored as pat_type "adv".
        dialog->imageAddPatTypeClick(2);
        dialog->editPatName->setText(u"거듭제곱 심화 연습"_s);
        dialog->btnAddPat->click();
    });
    // 1 is expected when the add succeeds. The munit and sunit keys come from the unit passed in
    // and are checked in the database.
    EXPECT_EQ(window->ShowFormAddPat(unit, QPoint(200, 200)), 1);
    const auto created = harness.server().db().Query(
        "SELECT pat_type, munit_key, sunit_key FROM patterns WHERE pat_name = ? AND punit_key = ?",
        {std::string("거듭제곱 심화 연습"), std::int64_t{devserver::kDemoPatternPunit}});
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(devserver::AsText(created[0][0]), "adv");
    EXPECT_EQ(devserver::AsInt(created[0][1]), devserver::kDemoPatternMunit);
    EXPECT_EQ(devserver::AsInt(created[0][2]), devserver::kDemoPatternSunit);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}
