// Publishing link exams as a user does it in the whole program: the link
// exam screen against the stand-in content server and the stand-ins of both
// sister services, the category dialog, the installed stand-in converters
// on channels of this test's own, and the day's synchronisation log.

#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "ScopedEnv.h"
#include "ScreenDriver.h"
#include "Seed.h"
#include "SessionKit.h"
#include "peers/Peers.h"
#include "app/AppSync.h"
#include "platform/Clock.h"
#include "screens/linkexams/FrameLinkExam.h"
#include "screens/linkexams/FrameLinkExamManage.h"
#include "screens/linkexams/FormVxMatchCl.h"
#include "tools/ToolChannels.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Object name of the scroll area holding the link exam cards; Cards and CardOf search only there.
const QString kArea = u"scrollBoxLinkExam"_s;

class SyncEndToEnd : public ::testing::Test, public TMainWindowFixture {
protected:
    SyncEndToEnd() : TMainWindowFixture([](devserver::DevServerOptions& options) { options.peers = true; }) {}

    void SetUp() override {
        // The fixed clock names the day's log file read by LogLines and gives the 091500 stamp
        // expected in its lines.
        Clock::SetFixed(QDateTime(QDate(2026, 12, 13), QTime(9, 15, 0)));
        SignIn();
        // The prefix carries the process id, so concurrent test processes use distinct converter
        // channels. The launcher and the environment are both given the same prefixed names.
        window->toolLaunches().launcher().setChannelNamePrefix(prefix);
        env.set("NUMIRA_DATA_ROOT", harness.settings().dataFolder.toUtf8());
        // The config path points into the temporary folder at a file that is never written.
        env.set("NUMIRA_CONFIG", temp.filePath(u"none.conf"_s).toUtf8());
        env.useChannel(prefix + QString::fromLatin1(kExamToolChannel.mappingName),
                       prefix + QString::fromLatin1(kExamToolChannel.eventName));

        // The screen is opened through its menu button like a user would, and btnGradeMid picks
        // the grade before the folder is opened.
        QTest::mouseClick(window->menuButton(TScreenKind::LinkExamManage), Qt::LeftButton);
        screen = window->findChild<TFrameLinkExamManage*>();
        ASSERT_NE(screen, nullptr);
        driver = std::make_unique<TScreenDriver>(screen);
        QTest::mouseClick(driver->Find(u"btnGradeMid"_s), Qt::LeftButton);
        // The loop walks from the demo folder up through parent_key until a key of 0 or less,
        // inserting each key at the front, so the path runs root first. For example, folder 7
        // under 3 under 0 gives {3, 7}.
        std::vector<qint32> path;
        for (qint64 key = devserver::kDemoLinkExamFolder; key > 0;
             key = devserver::AsInt(harness.server()
                                        .db()
                                        .Query("SELECT parent_key FROM categories WHERE cl_key = ?", {key})
                                        .at(0)[0])) {
            path.insert(path.begin(), static_cast<qint32>(key));
        }
        ASSERT_NE(driver->OpenPath(path), nullptr);
        ASSERT_TRUE(driver->WaitBuilt());
    }
    void TearDown() override { Clock::Reset(); }

    // Cards without linkExamInfo are skipped; the result is nullptr when no card carries the key.
    TFrameLinkExam* CardOf(qint32 linkExam) const {
        for (TFrameLinkExam* card : driver->Cards<TFrameLinkExam>(kArea)) {
            if (card->linkExamInfo && card->linkExamInfo->linkexam_key == linkExam) {
                return card;
            }
        }
        return nullptr;
    }
    // The sync icon's state of a card; -1 without the card.
    static int SyncIcon(TFrameLinkExam* card) {
        // In these tests 0 means unpublished and 1 published; -1 stands for a missing card.
        return card ? card->findChild<TCardImage*>(u"imageSync"_s)->imageIndex : -1;
    }

    // Clicks down the first branch of a tree of the category dialog to a
    // node without children; the names clicked.
    static QStringList ClickDown(QTreeWidget* tree) {
        QStringList names;
        QTreeWidgetItem* item = tree->topLevelItem(0);
        while (item && item->childCount() > 0) {
            item = item->child(0);
            tree->scrollToItem(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
            names << item->text(0);
        }
        return names;
    }
    // The next category dialog: the first leaf of each tree, then OK.
    void ChooseCategoriesWhenAsked() {
        // The handler is registered before the click that opens the dialog and stores the clicked
        // names for the test to check.
        WhenModal<TFormVxMatchCl>([this](TFormVxMatchCl* dialog) {
            categories = ClickDown(dialog->treeCateg());
            patterns = ClickDown(dialog->treePatCateg());
            QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
        });
    }
    // A missing log file gives an empty list, which the tests read as no step having failed.
    QStringList LogLines() const {
        QFile log(TFolderLayout(harness.settings().dataFolder, harness.settings().installFolder, user)
                      .GetSyncLogPath(u"2026-12-13"_s));
        if (!log.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // 0 in the server's vx_lecture_key means the link exam has not been published.
    qint64 ServerVxKey(qint32 linkExam) {
        return devserver::AsInt(harness.server()
                                    .db()
                                    .Query("SELECT vx_lecture_key FROM link_exams WHERE linkexam_key = ?",
                                           {std::int64_t{linkExam}})
                                    .at(0)[0]);
    }

    QTemporaryDir temp;
    TScopedEnv env;
    const QString prefix = u"sync-e2e-%1-"_s.arg(::getpid());
    TFrameLinkExamManage* screen = nullptr;
    std::unique_ptr<TScreenDriver> driver;
    QStringList categories;
    QStringList patterns;
};

} // namespace

TEST_F(SyncEndToEnd, OneCardAndThenACartArePublishedToBothServices) {
    devserver::SchoolPeer& school = *harness.server().school();
    devserver::PelcraPeer& pelcra = *harness.server().pelcra();

    // One link exam by its card's sync icon.
    TFrameLinkExam* card = CardOf(devserver::kDemoSyncLinkExamWithLecture);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(SyncIcon(card), 0);
    ChooseCategoriesWhenAsked();
    TScreenDriver::ClickIn(card, u"imageSync"_s);
    EXPECT_GE(categories.size(), 2);
    EXPECT_GE(patterns.size(), 2);
    // Exactly one item at the school service after a single card's sync; any prompter text is
    // printed if not.
    ASSERT_EQ(school.Items().size(), 1u) << prompter.messages.join(u'\n').toStdString();
    const qint32 first = school.Items()[0].school_key;
    EXPECT_EQ(school.Items()[0].files.size(), 5u);  // the stand-in converter draws an explanation
    EXPECT_EQ(ServerVxKey(devserver::kDemoSyncLinkExamWithLecture), first);
    card = CardOf(devserver::kDemoSyncLinkExamWithLecture);
    EXPECT_EQ(SyncIcon(card), 1);
    // A published card's icon carries the school service's key as its tooltip.
    EXPECT_EQ(card->findChild<TCardImage*>(u"imageSync"_s)->toolTip(), QString::number(first));
    ASSERT_EQ(pelcra.Lectures().size(), 1u);
    // The pelcra lecture's info JSON must carry the same key together with positive category and
    // pattern numbers.
    const QJsonObject info =
        QJsonDocument::fromJson(QByteArray::fromStdString(pelcra.Lectures()[0].lecture_info)).object();
    EXPECT_EQ(info.value(u"lecture_key"_s).toInt(), first);
    EXPECT_GT(info.value(u"cl4"_s).toInt(), 0);
    EXPECT_GT(info.value(u"pat_no"_s).toInt(), 0);
    EXPECT_EQ(info.value(u"explain_lecture"_s).toString(), u"ACTIVE"_s);

    // Two more through the cart: both published, the cart emptied, the
    // icons switched.
    std::vector<qint32> chosen;
    // The first two unpublished cards are put into the cart through their select images.
    for (TFrameLinkExam* other : driver->Cards<TFrameLinkExam>(kArea)) {
        if (other->linkExamInfo->vx_lecture_key == 0 && chosen.size() < 2) {
            chosen.push_back(other->linkExamInfo->linkexam_key);
            TScreenDriver::ClickIn(other, u"linkImageSelect"_s);
        }
    }
    ASSERT_EQ(chosen.size(), 2u);
    ChooseCategoriesWhenAsked();
    // The list's progress is shown while it runs.
    QStringList progressTexts;
    // A 5 ms timer samples the progress dialog while the sync runs, keeping each distinct label.
    // It can only fire if the sync lets the event loop run.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* progress = window->findChild<QProgressDialog*>(u"formSyncProgress"_s);
            progress && progress->isVisible() && !progressTexts.contains(progress->labelText())) {
            progressTexts << progress->labelText();
        }
    });
    watch.start(5);
    driver->ChooseFromCartMenu(u"menuItemPelcraSync"_s);
    watch.stop();
    EXPECT_EQ(progressTexts, (QStringList{SyncProgressText(1, 2), SyncProgressText(2, 2)}));
    // The progress dialog is gone once the cart sync returns.
    EXPECT_EQ(window->findChild<QProgressDialog*>(u"formSyncProgress"_s), nullptr);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_EQ(school.Items().size(), 3u);
    EXPECT_FALSE(driver->Visible(u"panelCart"_s));
    for (const qint32 key : chosen) {
        EXPECT_GT(ServerVxKey(key), 0) << key;
        EXPECT_EQ(SyncIcon(CardOf(key)), 1) << key;
    }
    // An empty log with no prompter messages shows that every step of the three syncs succeeded.
    EXPECT_TRUE(LogLines().isEmpty()) << LogLines().join(u'\n').toStdString();
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'\n').toStdString();
}

TEST_F(SyncEndToEnd, AFailedStepIsInTheDaysLogAndTheCardStaysUnpublished) {
    // Only the preview upload fails, so the school item is still created and the log line carries
    // its key.
    harness.server().school()->SetFault("logic_preview_file_upload.jsp", devserver::PeerFault::FailReply);
    TFrameLinkExam* card = CardOf(devserver::kDemoSyncLinkExamWithoutLecture);
    ASSERT_NE(card, nullptr);
    ChooseCategoriesWhenAsked();
    TScreenDriver::ClickIn(card, u"imageSync"_s);
    const auto items = harness.server().school()->Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(LogLines(), QStringList{u"2026-12-13 : 091500 --- %1 - preview file upload fail"_s.arg(
                              items[0].school_key)});
    // After the failed step the card keeps its unpublished icon and the server keeps
    // vx_lecture_key 0; the one message reports the failed item.
    EXPECT_EQ(SyncIcon(CardOf(devserver::kDemoSyncLinkExamWithoutLecture)), 0);
    EXPECT_EQ(ServerVxKey(devserver::kDemoSyncLinkExamWithoutLecture), 0);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].contains(u"1건의 문항을 동기화하지 못했습니다"_s)) << prompter.messages[0].toStdString();
}
