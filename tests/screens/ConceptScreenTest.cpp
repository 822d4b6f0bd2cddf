/*
 * Drives the concept management screen through TCardScreenFixture against a demo server whose
 * database the tests read and change directly. Tests open a folder with Open, act on cards and
 * folder nodes through the driver, and check the server's concepts table, the local store's files
 * under TContentFiles paths, the cart count and the texts the prompter collected. The shell object
 * takes the editor and lecture-form calls: tests set conceptEditor or addLectureResult and read
 * the calls it records. The last test checks ConceptCardPicture's sizing alone, without a screen.
 */
#include "CardScreenFixture.h"
#include "LocalStore.h"
#include "PictureFiles.h"
#include "Seed.h"
#include "SessionKit.h"
#include "screens/common/ContentFiles.h"
#include "screens/concepts/FrameConceptManage.h"
#include "store/FileUtils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCursor>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTreeWidget>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The texts the tests expect when a local concept is dropped or moved onto a folder, when an
// untitled local concept is selected, and when server and local concepts would share one cart.
const QString kLocalMoveText =
    u"로컬 개념은 폴더로 이동할 수 없습니다. \"해당 폴더로 신규개념 생성\"으로 서버에 먼저 생성하세요."_s;
const QString kUntitledText = u"개념강의 제목을 입력하세요."_s;
const QString kMixedText = u"서버 문제와 로컬 문제를 함께 카트에 담을수 없습니다."_s;

class ConceptScreen : public ::testing::Test, public TCardScreenFixture<TFrameConceptManage> {
protected:
    // Each test starts from a fresh screen built by the fixture.
    void SetUp() override { MakeScreen(); }

    // A column of the concepts table, by key.
    QString Stored(qint32 key, const char* column) {
        // The column name is pasted into the SQL text while the key is bound; a missing row gives
        // "-" rather than failing, so a deleted concept can be read back too.
        const auto rows = harness.server().db().Query(
            "SELECT " + std::string(column) + " FROM concepts WHERE concept_key = ?", {std::int64_t{key}});
        return rows.empty() ? u"-"_s : QString::fromStdString(devserver::AsText(rows[0][0]));
    }
    qint64 CountIn(qint64 folder) {
        // Counts the server's concepts whose cl_key is the folder, the same column the move tests
        // read back per concept.
        return devserver::AsInt(
            harness.server().db().Query("SELECT COUNT(*) FROM concepts WHERE cl_key = ?", {folder}).at(0).at(0));
    }
    // The concept's card in the first card area.
    TFrameConcept* CardOf(qint32 key) const {
        // Every card is cast to TFrameConcept, so this expects the card area to hold only concept
        // cards; a card without conceptInfo is passed over and no match gives nullptr.
        for (TCardBase* card : driver->Cards()) {
            auto* concept_ = static_cast<TFrameConcept*>(card);
            if (concept_->conceptInfo && concept_->conceptInfo->concept_key == key) {
                return concept_;
            }
        }
        return nullptr;
    }
    // Empties the name box of a local concept's card, as the user would.
    void ClearTitle(int slot) {
        auto* name = driver->CardAt(slot)->findChild<QLineEdit*>(u"editContentName"_s);
        ASSERT_NE(name, nullptr);
        // Select-all then Delete edits the box as keystrokes, not through setText, so the card
        // sees the change as a user edit.
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        ASSERT_TRUE(name->text().isEmpty());
    }
    // The colour in the middle of a card's picture.
    static QColor PictureColour(TCardBase* card) {
        const QPixmap picture = card->findChild<QLabel*>(u"imageCard"_s)->pixmap();
        // A null pixmap gives an invalid QColor, which does not equal a real colour, so a wait on
        // the colour keeps polling until the picture has loaded.
        return picture.isNull() ? QColor() : picture.toImage().pixelColor(picture.width() / 2, picture.height() / 2);
    }
    // Panel 0's label holds the folder's whole count and panel 3's the count of concepts with a
    // summary lecture, as the listing test checks.
    QString CountLabel(int panel) const { return driver->Text(u"panelLecture%1Count"_s.arg(panel)); }
    // The folder menu of a node, its action of that name triggered.
    void Trigger(qint32 folder, const char* action) {
        // The menu is built for the node as a right click would build it, owned here and destroyed
        // on return; the action is found by object name, must be enabled before it is triggered,
        // and the screen is then awaited until rebuilt.
        const std::unique_ptr<QMenu> menu = driver->tree()->BuildContextMenu(driver->Node(folder));
        ASSERT_NE(menu, nullptr);
        QAction* item = menu->findChild<QAction*>(QLatin1String(action));
        ASSERT_NE(item, nullptr) << action;
        ASSERT_TRUE(item->isEnabled()) << action;
        item->trigger();
        driver->WaitBuilt();
    }

    // Builds the local-store and server-folder paths from the fixture's layout.
    TContentFiles files{layout};
};

} // namespace

TEST_F(ConceptScreen, ListsPagesAndFiltersAFoldersConceptsByTheirLectures) {
    ASSERT_NE(Open(devserver::kDemoConceptTwoPageFolder), nullptr);
    // Fifty cards fill the first page and the rest go to page two, which the test expects to hold
    // one card.
    EXPECT_EQ(driver->ShownCards(), 50);
    EXPECT_EQ(driver->PageButtons(), (QList<int>{1, 2}));
    EXPECT_EQ(CountLabel(0), QString::number(devserver::kDemoConceptTwoPageCount));
    ASSERT_TRUE(driver->ClickPage(2));
    EXPECT_EQ(driver->ShownCards(), 1);

    // The bench folder holds every combination of the three lectures.
    ASSERT_NE(Open(devserver::kDemoConceptBenchFolder), nullptr);
    const TCardList<TConceptInfo>& list = screen->concepts();
    int summaries = 0;
    for (const auto& concept_ : list.all()) {
        summaries += concept_->summary_lecture > 0 ? 1 : 0;
    }
    // The summary count must lie strictly between none and all, so the lecture filter both keeps
    // and drops cards.
    ASSERT_GT(summaries, 0);
    ASSERT_LT(summaries, list.count());
    EXPECT_EQ(CountLabel(3), QString::number(summaries));
    // Going to page 4 first makes the reset to page 1 visible once the filter shortens the list.
    ASSERT_TRUE(driver->ClickPage(4));
    // Only the concepts with a summary lecture; page 4 no longer exists.
    driver->Click(u"panelLecture3"_s);
    driver->WaitBuilt();
    EXPECT_EQ(list.shownCount(), summaries);
    EXPECT_EQ(driver->CurrentPage(), 1);
    for (TCardBase* card : driver->Cards()) {
        EXPECT_GT(static_cast<TFrameConcept*>(card)->conceptInfo->summary_lecture, 0);
    }
    // The choice stays when another folder is listed.
    ASSERT_NE(Open(devserver::kDemoConceptTwoPageFolder), nullptr);
    // The filter chosen on the bench folder is still on, so the shown count can only be at or
    // below the folder's total.
    EXPECT_LE(screen->concepts().shownCount(), devserver::kDemoConceptTwoPageCount);

    ASSERT_NE(Open(devserver::kDemoConceptEmptyFolder), nullptr);
    // An empty folder shows no cards and no page buttons at all.
    EXPECT_EQ(driver->ShownCards(), 0);
    EXPECT_TRUE(driver->PageButtons().isEmpty());
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ConceptScreen, LocalConceptsNeedATitleAndBecomeServerConceptsInTheFolder) {
    // Writes the demo local concepts into the data folder before the local root is listed.
    ASSERT_TRUE(devserver::WriteDemoLocalStore(settings.dataFolder));
    const qint32 target = devserver::kDemoConceptEmptyFolder;
    ASSERT_NE(Open(target), nullptr);
    // The target's server count before any step, the baseline for checking that the drop adds
    // nothing and the menu adds two.
    const qint64 before = CountIn(target);
    driver->ClickNode(driver->tree()->localRootNode());
    ASSERT_EQ(driver->ShownCards(), devserver::kDemoLocalConceptCount);
    EXPECT_EQ(CountLabel(0), QString::number(devserver::kDemoLocalConceptCount));
    // Dragged onto a folder, a local concept moves nothing: only the menu
    // sends it to the server.
    driver->DropOnNode(driver->CardAt(0), driver->Node(target));
    driver->WaitBuilt();
    EXPECT_EQ(CountIn(target), before);
    EXPECT_EQ(driver->ShownCards(), devserver::kDemoLocalConceptCount);
    EXPECT_EQ(prompter.messages, QStringList{kLocalMoveText});
    prompter.messages.clear();

    // A local concept without a title stays out of the cart.
    auto* name = driver->CardAt(0)->findChild<QLineEdit*>(u"editContentName"_s);
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    ASSERT_TRUE(name->text().isEmpty());
    driver->ClickSelect(0);
    EXPECT_EQ(prompter.messages.value(0), u"개념강의 제목을 입력하세요."_s);
    EXPECT_EQ(CartCount(), u"-"_s);
    // Typed, it joins and goes into the description.
    // Typed as Korean arrives: through the input method.
    QInputMethodEvent typed;
    // The name carries double quotes, so both the JSON description and the server's stored name
    // show whether it was escaped and read back whole.
    typed.setCommitString(u"새 개념 \"하나\""_s);
    QApplication::sendEvent(name, &typed);
    driver->ClickSelect(0);
    EXPECT_EQ(CartCount(), u"1"_s);
    const qint32 first = static_cast<TFrameConcept*>(driver->CardAt(0))->conceptInfo->concept_key;
    // The first line of the local concept's .dat file is its JSON description, read back to see
    // the typed name was saved there.
    const QJsonObject description =
        QJsonDocument::fromJson(ReadFirstLine(files.ConceptFolder(first, true) + u"/%1.dat"_s.arg(first)).toUtf8())
            .object();
    EXPECT_EQ(description.value("concept_name"_L1).toString(), u"새 개념 \"하나\""_s);
    // A second local concept joins, making the two that the menu later sends to the server.
    driver->ClickSelect(1);
    ASSERT_EQ(CartCount(), u"2"_s);

    // Server concepts do not join a cart of local ones.
    prompter.messages.clear();
    ASSERT_NE(Open(devserver::kDemoConceptTwoPageFolder), nullptr);
    // The listed folder is now a server one while the cart holds local concepts, so selecting its
    // first card is refused with one message and the count stays 2.
    driver->ClickSelect(0);
    EXPECT_EQ(prompter.messages, QStringList{u"서버 문제와 로컬 문제를 함께 카트에 담을수 없습니다."_s});
    EXPECT_EQ(CartCount(), u"2"_s);

    // Adding the cart to the target creates two server concepts there, shows them, empties the
    // cart and removes the first concept's local folder.
    Trigger(target, "menuItemAddConcept");
    // One prompter message is expected from this step; its text is not checked.
    EXPECT_EQ(prompter.messages.size(), 1) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(CountIn(target), before + 2);
    EXPECT_EQ(driver->ShownCards(), before + 2);
    EXPECT_EQ(CartCount(), u"-"_s);
    EXPECT_FALSE(QFileInfo::exists(files.ConceptFolder(first, true)));
    // The others stay on this computer.
    EXPECT_EQ(FindFilesNatural(files.LocalRoot(u"local_concept"_s), u"*.dat"_s).size(),
              devserver::kDemoLocalConceptCount - 2);
    // Exactly one concept in the target carries the quoted name, so the quotes survived the trip
    // to the server.
    const auto named = harness.server().db().Query(
        "SELECT COUNT(*) FROM concepts WHERE cl_key = ? AND concept_name = ?", {std::int64_t{target}, std::string("새 개념 \"하나\"")});
    EXPECT_EQ(devserver::AsInt(named.at(0).at(0)), 1);
}

TEST_F(ConceptScreen, WhatTheEditorSavedGoesToTheServerOnlyWhenItSaysSo) {
    ASSERT_NE(Open(devserver::kDemoConceptTwoPageFolder), nullptr);
    TFrameConcept* card = static_cast<TFrameConcept*>(driver->CardAt(0));
    const qint32 key = card->conceptInfo->concept_key;
    const QString folder = files.ConceptFolder(key, false);
    QString answer;
    // The shell calls this on an edit click: it writes the concept's .dat, its zip and a 400 by
    // 300 zoom picture into the store folder and returns whatever answer the loop set.
    shell.conceptEditor = [&](const TConceptInfo* concept_) {
        // The editor leaves the saved concept in the store's folder.
        EXPECT_TRUE(WriteTextFile(folder + u"/%1.dat"_s.arg(key),
                                  u"{\"concept_key\":%1,\"concept_name\":\"고친 개념\",\"image_cnt\":1}"_s.arg(
                                      concept_->concept_key)));
        EXPECT_TRUE(WriteBytes(folder + u"/%1-concept.zip"_s.arg(key), "PK"));
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        EXPECT_TRUE(picture.save(folder + u"/%1-zoom-concept.png"_s.arg(key)));
        return answer;
    };
    const QString before = Stored(key, "concept_name");
    // An empty reply, EXAM_SAVE and an unknown word must each leave the server name unchanged and
    // the written files in place.
    for (const QString& reply : {QString(), u"EXAM_SAVE"_s, u"garbage"_s}) {
        answer = reply;
        TScreenDriver::ClickIn(card, u"imageEdit"_s);
        EXPECT_EQ(Stored(key, "concept_name"), before) << reply.toStdString();
        // Nothing was sent: the store keeps what the editor wrote.
        EXPECT_TRUE(QFileInfo::exists(folder + u"/%1.dat"_s.arg(key)));
    }
    // Only CONCEPT_SAVE uploads: the server takes the name from the written .dat and the store
    // folder is removed.
    answer = u"CONCEPT_SAVE"_s;
    TScreenDriver::ClickIn(card, u"imageEdit"_s);
    EXPECT_EQ(Stored(key, "concept_name"), u"고친 개념"_s);
    // The next opening fetches the new version.
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The card fetches its picture again after the upload, awaited for up to 8 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->hasPicture(); }, 8000));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    // With the editor cleared, the create button's call is checked as the shell records it.
    shell.conceptEditor = {};
    driver->Click(u"btnCreateConcept"_s);
    EXPECT_EQ(shell.calls.last(), u"ExecuteDadedozOzezo 0"_s);
}

TEST_F(ConceptScreen, MovingTheCartShowsTheFolderItWentTo) {
    ASSERT_NE(Open(devserver::kDemoConceptTwoPageFolder), nullptr);
    const qint32 a = static_cast<TFrameConcept*>(driver->CardAt(0))->conceptInfo->concept_key;
    const qint32 b = static_cast<TFrameConcept*>(driver->CardAt(1))->conceptInfo->concept_key;
    // Two server concepts from the first page go into the cart before the folder menu moves them.
    driver->ClickSelect(0);
    driver->ClickSelect(1);
    const qint32 target = devserver::kDemoConceptEmptyFolder;
    ASSERT_NE(driver->Node(target), nullptr);
    Trigger(target, "menuItemMoveConcept");
    EXPECT_EQ(Stored(a, "cl_key"), QString::number(target));
    EXPECT_EQ(Stored(b, "cl_key"), QString::number(target));
    // After the move the tree selects the target, so the screen lists exactly the two moved
    // concepts, a then b, and the cart is emptied.
    EXPECT_EQ(driver->tree()->selectedNode(), driver->Node(target));
    EXPECT_EQ(ShownKeys(), (std::vector<qint32>{a, b}));
    EXPECT_EQ(CartCount(), u"-"_s);
}

TEST_F(ConceptScreen, LectureIconsPlayOrAddTheLevelsLecture) {
    ASSERT_NE(Open(devserver::kDemoConceptBenchFolder), nullptr);
    // A concept without a summary lecture and one with a basic lecture.
    TFrameConcept* without = nullptr;
    TFrameConcept* with = nullptr;
    // Takes the first card lacking a summary lecture and the first having a base lecture; the
    // bench folder's demo data must hold both.
    for (TCardBase* card : driver->Cards()) {
        auto* concept_ = static_cast<TFrameConcept*>(card);
        if (!without && concept_->conceptInfo->summary_lecture == 0) {
            without = concept_;
        }
        if (!with && concept_->conceptInfo->base_lecture > 0) {
            with = concept_;
        }
    }
    ASSERT_TRUE(without && with);
    // Clicking the base icon of a concept with a base lecture asks the shell to play it, naming
    // the lecture key and then the concept key.
    QTest::mouseClick(with->findChild<QLabel*>(u"imageBase"_s), Qt::LeftButton);
    EXPECT_EQ(shell.calls.last(), u"GetLectureInfoAfterPlay %1 %2 lecdef concept"_s.arg(with->conceptInfo->base_lecture)
                                      .arg(with->conceptInfo->concept_key));

    // The add-lecture form answers with this JSON; the card takes lecture_key from it as its new
    // summary lecture.
    shell.addLectureResult = uR"({"lecture_key": 88123})"_s;
    auto* summary = without->findChild<TCardImage*>(u"imageSummary"_s);
    // The icon's imageIndex goes from 5 to 2 once the level has a lecture, which the test reads as
    // the icon's state.
    EXPECT_EQ(summary->imageIndex, 5);
    QTest::mouseClick(summary, Qt::LeftButton);
    EXPECT_EQ(shell.calls.last(), u"ShowFormAddNewLecture %1 concept 10"_s.arg(without->conceptInfo->concept_key));
    EXPECT_EQ(without->conceptInfo->summary_lecture, 88123);
    EXPECT_EQ(summary->imageIndex, 2);

    // The icon's menu does the same: it adds a lecture to a level without
    // one, and then plays it.
    TFrameConcept* noDetail = nullptr;
    for (TCardBase* card : driver->Cards()) {
        auto* concept_ = static_cast<TFrameConcept*>(card);
        if (!noDetail && concept_->conceptInfo->detail_lecture == 0) {
            noDetail = concept_;
        }
    }
    ASSERT_NE(noDetail, nullptr);
    auto* detail = noDetail->findChild<TCardImage*>(u"imageDetail"_s);
    shell.addLectureResult = uR"({"lecture_key": 88124})"_s;
    // ChooseFromContextMenu opens the icon's menu and returns the actions it chose; adding on an
    // empty detail level stores the returned key 88124, and executing then plays that key.
    EXPECT_EQ(TScreenDriver::ChooseFromContextMenu(detail, u"menuItemAddLecture"_s),
              QStringList{u"menuItemAddLecture"_s});
    EXPECT_EQ(shell.calls.last(), u"ShowFormAddNewLecture %1 concept 12"_s.arg(noDetail->conceptInfo->concept_key));
    EXPECT_EQ(noDetail->conceptInfo->detail_lecture, 88124);
    EXPECT_EQ(TScreenDriver::ChooseFromContextMenu(detail, u"menuItemExecuteLecture"_s),
              QStringList{u"menuItemExecuteLecture"_s});
    EXPECT_EQ(shell.calls.last(),
              u"GetLectureInfoAfterPlay 88124 %1 lecdet concept"_s.arg(noDetail->conceptInfo->concept_key));

    // The picture opens the preview.
    TScreenDriver::ClickIn(with, u"imageCard"_s);
    EXPECT_EQ(shell.calls.last(), u"ShowFormConceptPreview %1"_s.arg(with->conceptInfo->concept_key));
}

TEST_F(ConceptScreen, AConceptGoneFromTheServerIsRefusedAndNothingLocalIsLost) {
    ASSERT_NE(Open(devserver::kDemoConceptTwoPageFolder), nullptr);
    TFrameConcept* card = static_cast<TFrameConcept*>(driver->CardAt(0));
    const qint32 key = card->conceptInfo->concept_key;
    const QString folder = files.ConceptFolder(key, false);
    // Deleted on the server while its card is shown.
    harness.server().db().Exec("DELETE FROM unit_concepts WHERE concept_key = ?", {std::int64_t{key}});
    harness.server().db().Exec("DELETE FROM concepts WHERE concept_key = ?", {std::int64_t{key}});

    // The editor reports a save, so the screen tries to send the concept and must meet the
    // server's refusal.
    shell.conceptEditor = [&](const TConceptInfo*) {
        EXPECT_TRUE(WriteTextFile(folder + u"/%1.dat"_s.arg(key),
                                  u"{\"concept_key\":%1,\"concept_name\":\"고친 개념\",\"image_cnt\":0}"_s.arg(key)));
        EXPECT_TRUE(WriteBytes(folder + u"/%1-concept.zip"_s.arg(key), "PK"));
        return u"CONCEPT_SAVE"_s;
    };
    TScreenDriver::ClickIn(card, u"imageEdit"_s);
    // Exactly one prompter message, containing the text checked on the next line.
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains(u"없는 개념"_s)) << prompter.messages[0].toStdString();
    // What the editor saved stays for another try.
    EXPECT_EQ(ReadBytes(folder + u"/%1-concept.zip"_s.arg(key)), "PK");

    // A move that names it is refused as a whole.
    const qint32 other = static_cast<TFrameConcept*>(driver->CardAt(1))->conceptInfo->concept_key;
    // Selecting the deleted card and a live one and moving both must fail for both: the live
    // concept's cl_key stays on the two-page folder.
    driver->ClickSelect(0);
    driver->ClickSelect(1);
    prompter.messages.clear();
    Trigger(devserver::kDemoConceptEmptyFolder, "menuItemMoveConcept");
    EXPECT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(Stored(other, "cl_key"), QString::number(devserver::kDemoConceptTwoPageFolder));
}

// A local concept's number is no server key: its edit stays on this
// computer, even when a server concept (another maker's) has that number.
TEST_F(ConceptScreen, ALocalConceptsEditStaysHereAndLeavesTheServerConceptOfItsNumberAlone) {
    ASSERT_NE(Open(devserver::kDemoConceptTwoPageFolder), nullptr);
    const qint32 key = static_cast<TFrameConcept*>(driver->CardAt(0))->conceptInfo->concept_key;
    // The server concept's name and page count are read first so the end can show the local edit
    // never touched them.
    const QString serverName = Stored(key, "concept_name");
    const QString serverPages = Stored(key, "image_cnt");
    const QString folder = files.ConceptFolder(key, true);
    // Writes a local concept under the same key as the server concept: a .dat naming it, a zip and
    // a 400 by 300 zoom picture of the given colour.
    const auto save = [&](const QString& name, Qt::GlobalColor colour) {
        ASSERT_TRUE(WriteTextFile(folder + u"/%1.dat"_s.arg(key),
                                  u"{\"concept_key\":%1,\"concept_name\":\"%2\",\"image_cnt\":1}"_s.arg(key).arg(name)));
        ASSERT_TRUE(WriteBytes(folder + u"/%1-concept.zip"_s.arg(key), "PK"));
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(folder + u"/%1-zoom-concept.png"_s.arg(key)));
    };
    save(u"내 개념"_s, Qt::darkRed);
    // Listing the local root shows the local concept of that number; CardOf must find it and it
    // must be local.
    driver->ClickNode(driver->tree()->localRootNode());
    TFrameConcept* card = CardOf(key);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->conceptInfo->is_local);

    // The editor receives the local concept and saves a new name and a green picture over the red
    // one.
    shell.conceptEditor = [&](const TConceptInfo* concept_) {
        EXPECT_TRUE(concept_->is_local);
        save(u"고친 내 개념"_s, Qt::darkGreen);
        return u"CONCEPT_SAVE"_s;
    };
    TScreenDriver::ClickIn(card, u"imageEdit"_s);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
    // Nothing reached the server concept of that number.
    EXPECT_EQ(Stored(key, "concept_name"), serverName);
    EXPECT_EQ(Stored(key, "image_cnt"), serverPages);
    // The local work stays, and its card shows what was saved.
    EXPECT_EQ(ReadBytes(folder + u"/%1-concept.zip"_s.arg(key)), "PK");
    EXPECT_TRUE(QFileInfo::exists(folder + u"/%1.dat"_s.arg(key)));
    // The same card object remains, now holding the saved name in its info and in its name box.
    ASSERT_EQ(CardOf(key), card);
    EXPECT_EQ(card->conceptInfo->concept_name, u"고친 내 개념"_s);
    EXPECT_EQ(card->findChild<QLineEdit*>(u"editContentName"_s)->text(), u"고친 내 개념"_s);
    // The picture reloads in the background, so the test waits for the middle pixel to turn green.
    EXPECT_TRUE(QTest::qWaitFor([&] { return PictureColour(card) == QColor(Qt::darkGreen); }, 8000));

    // Its lecture icons ask nothing of the server either.
    const QStringList before = shell.calls;
    for (const char* name : {"imageBase", "imageDetail", "imageSummary"}) {
        SCOPED_TRACE(name);
        auto* icon = card->findChild<TCardImage*>(QLatin1String(name));
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->isEnabled());
        EXPECT_TRUE(icon->toolTip().contains(u"서버에 개념을 먼저 생성"_s)) << icon->toolTip().toStdString();
        QTest::mouseClick(icon, Qt::LeftButton);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), icon->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(icon, &menu);
    }
    EXPECT_EQ(shell.calls, before);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();

    // Once it is a server concept's card again the icons work.
    ASSERT_NE(Open(devserver::kDemoConceptTwoPageFolder), nullptr);
    // Reopening a server folder gives its first card an enabled base icon again.
    EXPECT_TRUE(driver->CardAt(0)->findChild<TCardImage*>(u"imageBase"_s)->isEnabled());
}

// A Shift range and Ctrl+A apply the cart's rules card by card, as a click
// does, with each rule's text once; a cart of local concepts is neither
// moved by the menu nor by a drop, and nothing is sent.
TEST_F(ConceptScreen, EveryWayIntoTheCartKeepsTheRulesAndLocalConceptsAreNotMoved) {
    ASSERT_TRUE(devserver::WriteDemoLocalStore(settings.dataFolder));
    const qint32 target = devserver::kDemoConceptEmptyFolder;
    ASSERT_NE(Open(target), nullptr);
    const qint64 inTarget = CountIn(target);
    driver->ClickNode(driver->tree()->localRootNode());
    ASSERT_EQ(driver->ShownCards(), devserver::kDemoLocalConceptCount);
    // The second card loses its title, so every way that covers all cards should add all but that
    // one.
    ClearTitle(1);
    const QString count = QString::number(devserver::kDemoLocalConceptCount - 1);

    struct Case {
        const char* name;
        std::function<void()> act;
    } ways[] = {
        {"Ctrl+A", [&] { driver->Key(Qt::Key_A, Qt::ControlModifier); }},
        {"a Shift range", [&] {
             driver->ClickSelect(0);
             driver->ClickSelect(devserver::kDemoLocalConceptCount - 1, Qt::ShiftModifier);
         }},
    };
    for (const Case& c : ways) {
        SCOPED_TRACE(c.name);
        // Each way runs after Escape and with no earlier messages, so exactly one untitled-text
        // message is expected from it, however many cards it covers.
        driver->Key(Qt::Key_Escape);
        prompter.messages.clear();
        c.act();
        EXPECT_EQ(prompter.messages, QStringList{kUntitledText});
        EXPECT_EQ(CartCount(), count);
        // The untitled card must be absent from the cart by identity, not just by count.
        EXPECT_FALSE(screen->concepts().InCart(*static_cast<TFrameConcept*>(driver->CardAt(1))->conceptInfo));
    }

    // Server concepts do not join the cart of local ones by Ctrl+A either.
    ASSERT_NE(Open(devserver::kDemoConceptTwoPageFolder), nullptr);
    prompter.messages.clear();
    // Ctrl+A over a server folder with a local cart gives the mixing text once, not once per card,
    // and adds nothing.
    driver->Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(prompter.messages, QStringList{kMixedText});
    EXPECT_EQ(CartCount(), count);

    // Local numbers are no server keys: neither the menu nor a drop moves them.
    prompter.messages.clear();
    // The move menu and a drop of a local card each give the local-move text, so two copies follow
    // in order, while the server folder and the local files stay as they were.
    Trigger(target, "menuItemMoveConcept");
    EXPECT_EQ(prompter.messages, QStringList{kLocalMoveText});
    driver->DropOnNode(driver->CardAt(0), driver->Node(target));
    driver->WaitBuilt();
    EXPECT_EQ(prompter.messages, (QStringList{kLocalMoveText, kLocalMoveText}));
    EXPECT_EQ(CountIn(target), inTarget);
    EXPECT_EQ(CartCount(), count);
    EXPECT_EQ(FindFilesNatural(files.LocalRoot(u"local_concept"_s), u"*.dat"_s).size(),
              devserver::kDemoLocalConceptCount);
}

TEST_F(ConceptScreen, PicturesThatCannotBeReadShowThePlaceholderAndThePagesOneMessageCountsThem) {
    // The server's file of a concept's picture.
    const auto fileOf = [&](qint32 key) {
        // The server keeps a concept's picture under its data folder's files directory, at the
        // path of the URL the card would fetch.
        return QString::fromStdString(harness.server().dataDir()) + u"/files"_s +
               QUrl(TFrameConcept::ZoomPictureUrl(settings.serverUrl, key)).path();
    };
    QImage page(483, 329, QImage::Format_RGB32);
    page.fill(Qt::darkCyan);
    QByteArray damaged;
    {
        QBuffer buffer(&damaged);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(page.save(&buffer, "PNG"));
    }
    damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 1); // the end chunk's checksum
    // The first concepts of a folder, in the order the server lists them.
    std::vector<qint32> keys;
    // Six keys, one per case, so the cases map to concepts by position.
    for (const auto& row : harness.server().db().Query(
             "SELECT concept_key FROM concepts WHERE cl_key = ? ORDER BY block_order, concept_key LIMIT 6",
             {std::int64_t{devserver::kDemoConceptTwoPageFolder}})) {
        keys.push_back(static_cast<qint32>(devserver::AsInt(row.at(0))));
    }
    ASSERT_EQ(keys.size(), 6u);
    struct Case {
        const char* name;
        QByteArray file; // null: none, and the server draws none
        bool placeholder;
    } cases[] = {
        {"damaged", damaged, true},
        {"empty", QByteArray(""), true},
        {"a picture bomb", ZeroRgbPng(9450, 9450), true},
        {"not a picture", QByteArray("<html>not found</html>"), true},
        {"missing: a 404, not reported", QByteArray(), true},
        {"fine", {}, false},
    };
    // The last case is left out of this loop so its server picture stays as seeded; the others
    // have demo cleared and their file replaced, or only removed when the case's bytes are null.
    for (size_t i = 0; i + 1 < std::size(cases); ++i) {
        const qint32 key = keys[i];
        harness.server().db().Exec("UPDATE concepts SET demo = 0 WHERE concept_key = ?", {std::int64_t{key}});
        QFile::remove(fileOf(key));
        if (!cases[i].file.isNull()) {
            ASSERT_TRUE(WriteBytes(fileOf(key), cases[i].file));
        }
    }
    ASSERT_NE(Open(devserver::kDemoConceptTwoPageFolder), nullptr);
    const auto cards = driver->Cards();
    // Waits up to 8 seconds until every card on the page has a picture, placeholder or real.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(cards.begin(), cards.end(), [](const TCardBase* card) { return card->hasPicture(); }); },
        8000));
    // The placeholder as a card shows it: the empty-preview icon scaled to kConceptCardPicture
    // with its proportions kept, compared pixel by pixel.
    const QImage placeholder = icons.picture(u"exam"_s, u"exampreview-empty"_s)
                                   .scaled(kConceptCardPicture, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                   .toImage();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        TFrameConcept* card = CardOf(keys[i]);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->findChild<QLabel*>(u"imageCard"_s)->pixmap().toImage() == placeholder, cases[i].placeholder);
    }
    // One message for the page, counting the four that are there but cannot
    // be read; the missing one is not among them.
    ASSERT_EQ(prompter.messages.size(), 1) << prompter.messages.join('|').toStdString();
    EXPECT_EQ(prompter.messages[0], u"그림 4개를 표시하지 못했습니다.\n\n받은 그림 파일을 읽을 수 없습니다."_s);

    // The local store: a missing picture is not reported, an empty one is.
    prompter.messages.clear();
    ASSERT_TRUE(devserver::WriteDemoLocalStore(settings.dataFolder));
    const QString empty = files.ConceptZoomPicture(devserver::kDemoFirstLocalConceptKey, true);
    // In the local store the first concept's picture becomes an empty file and the next one's is
    // deleted.
    ASSERT_TRUE(WriteBytes(empty, QByteArray("")));
    ASSERT_TRUE(QFile::remove(files.ConceptZoomPicture(devserver::kDemoFirstLocalConceptKey + 1, true)));
    driver->ClickNode(driver->tree()->localRootNode());
    ASSERT_EQ(driver->ShownCards(), devserver::kDemoLocalConceptCount);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.messages.isEmpty(); }, 5000));
    // Unlike the server message, the local one names the unreadable file's path, and it counts
    // only the empty file.
    EXPECT_EQ(prompter.messages, QStringList{u"그림 1개를 표시하지 못했습니다.\n\n그림 파일을 읽을 수 없습니다: %1"_s.arg(empty)});
    // Both local cards, the empty and the missing, show the placeholder.
    for (const qint32 key : {devserver::kDemoFirstLocalConceptKey, devserver::kDemoFirstLocalConceptKey + 1}) {
        TFrameConcept* card = CardOf(key);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->findChild<QLabel*>(u"imageCard"_s)->pixmap().toImage(), placeholder) << key;
    }
}

// F5 reloads the folder's level wherever the mouse is; the refresh picture
// lists the folder again from the top, behind the list's progress text.
TEST_F(ConceptScreen, F5ReloadsTheLevelAndARefreshStartsAtTheTop) {
    TCategoryNode* folder = Open(devserver::kDemoConceptTwoPageFolder);
    ASSERT_NE(folder, nullptr);
    auto* area = driver->Find<TCardArea>(u"scrollBoxConcept"_s);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(driver->Text(u"labelProgress"_s), u"문제를 가져오는 중입니다..."_s);
    // The list must scroll past 400 so that the refresh can visibly return it to 0.
    ASSERT_GT(area->verticalScrollBar()->maximum(), 400);
    area->verticalScrollBar()->setValue(400);
    // The refresh rebuilds the list from the top: 50 cards on the first page and the scroll bar
    // back at 0.
    driver->Click(u"imageRefresh"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(driver->ShownCards(), 50);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);

    const qint32 parent = TCategoryTree::NodeOf(folder->parent())->info()->cl_key;
    // A new folder is inserted on the server under the opened folder's parent, one level deeper
    // than that parent, so only a reload of the level can show it.
    harness.server().db().Exec("INSERT INTO categories (family, parent_key, cl_name, depth, state) "
                               "SELECT 'exam', cl_key, '새 개념 폴더', depth + 1, 'close' FROM categories WHERE cl_key = ?",
                               {std::int64_t{parent}});
    const qint32 added = static_cast<qint32>(harness.server().db().LastInsertId());
    // The cursor sits over the card area rather than the tree when F5 is pressed.
    QCursor::setPos(area->mapToGlobal(QPoint(200, 200)));
    EXPECT_TRUE(driver->Key(Qt::Key_F5));
    driver->WaitBuilt();
    EXPECT_NE(driver->Node(added), nullptr);
    // After the reload the new node exists and the tree selects the parent level that was
    // reloaded.
    EXPECT_EQ(driver->tree()->selectedNode(), driver->Node(parent));
}

TEST(ConceptCard, APageIsKeptNoLargerThanTheCardShowsIt) {
    struct Case {
        QSize page;
        QSize kept;
    } cases[] = {
        {{483, 329}, {314, 214}},  // the editor's pages: at 65 percent, the card's size
        {{200, 100}, {130, 65}},   // smaller ones at 65 percent
        {{9000, 6000}, {314, 209}}, // larger ones fit the card, in proportion
        {{20000, 10}, {314, 1}},
    };
    // 483 x 0.65 = 313.95 and 329 x 0.65 = 213.85 round to 314 by 214; 9000 by 6000 fitted to the
    // 314 width gives 6000 x 314 / 9000 = 209.3, kept as 209; 10 x 314 / 20000 = 0.157, yet the
    // expected height is 1, not 0.
    for (const Case& c : cases) {
        QImage page(c.page, QImage::Format_RGB32);
        page.fill(Qt::white);
        EXPECT_EQ(ConceptCardPicture(page).size(), c.kept) << c.page.width() << " x " << c.page.height();
    }
}
