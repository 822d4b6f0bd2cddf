// The exam and concept screens' tool work as a user does it in the whole
// program: the main window logged in to the stand-in server, the installed
// stand-in exam and concept editors and lecture viewer, each on channels of
// this test's own.

#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "ScopedEnv.h"
#include "ScreenDriver.h"
#include "Seed.h"
#include "SessionKit.h"
#include "app/FormNumiraManager.h"
#include "screens/concepts/FrameConcept.h"
#include "screens/exams/FrameExam.h"
#include "screens/lectures/FormImageLecture.h"
#include "store/FileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class ExamToolsEndToEnd : public ::testing::Test, public TMainWindowFixture {
protected:
    void SetUp() override {
        SignIn();
        window->toolLaunches().launcher().setChannelNamePrefix(prefix);
        // Copies the job, prefixes both names and passes it on to HandOff, so the lecture viewer
        // meets only this test's channel.
        window->lecturePlaySeams().handOff = [this](const THandOff& job) {
            THandOff own = job;
            own.mappingName = prefix + job.mappingName;
            own.eventName = prefix + job.eventName;
            return HandOff(own);
        };
        Set("NUMIRA_DATA_ROOT", harness.settings().dataFolder);
        Set("NUMIRA_CONFIG", temp.filePath(u"none.conf"_s));
        // The exam screen's tool channel is the default; ShowConcepts switches to the concept one.
        UseChannel(kExamToolChannel);
        driver = std::make_unique<TScreenDriver>(
            qobject_cast<TCardListScreen*>(window->screen(TScreenKind::ExamManage)));
    }
    void Set(const char* name, const QString& value) { env.set(name, value.toUtf8()); }
    // The stand-in tools find the test's channel through these.
    void UseChannel(const TToolChannelInfo& channel) {
        env.useChannel(prefix + QString::fromLatin1(channel.mappingName),
                       prefix + QString::fromLatin1(channel.eventName));
    }

    // Opens the tree down to the folder and lists it.
    void OpenFolder(qint64 folder) {
        std::vector<qint32> path;
        // Builds the root-first path by following parent_key; Int returns −1 for a missing row,
        // which also ends the loop.
        for (qint64 key = folder; key > 0; key = Int("SELECT parent_key FROM categories WHERE cl_key = ?", key)) {
            path.insert(path.begin(), static_cast<qint32>(key));
        }
        ASSERT_NE(driver->OpenPath(path), nullptr);
    }
    // nullptr when no shown card holds that exam.
    TFrameExam* CardOf(qint64 exam) const {
        for (TFrameExam* card : driver->Cards<TFrameExam>()) {
            if (card->examInfo && card->examInfo->exam_key == exam) {
                return card;
            }
        }
        return nullptr;
    }
    // The card's picture as an image, so a new picture can be told from the old one by comparison.
    static QImage Picture(TFrameExam* card) {
        return card->findChild<QLabel*>(u"imageCard"_s)->pixmap().toImage();
    }
    qint64 Int(const char* sql, qint64 key) {
        const auto rows = harness.server().db().Query(sql, {key});
        // −1 when the query finds no row.
        return rows.empty() ? -1 : devserver::AsInt(rows[0][0]);
    }
    // An exam among the first 30 of its folder whose base lecture is of the
    // type; the exam and the lecture.
    std::pair<qint64, qint64> ExamWithBaseLecture(const char* type) {
        // The correlated count keeps only exams with fewer than 30 lower keys in the same folder;
        // only active lectures of the given type count, and the lowest such exam key wins.
        const auto rows = harness.server().db().Query(
            "SELECT e.exam_key, e.base_lecture FROM exams e JOIN lectures l ON l.lecture_key = e.base_lecture "
            "WHERE l.lecture_type = ? AND l.status = 'active' AND (SELECT COUNT(*) FROM exams x WHERE x.cl_key = "
            "e.cl_key AND x.exam_key < e.exam_key) < 30 ORDER BY e.exam_key LIMIT 1",
            {std::string(type)});
        // EXPECT rather than ASSERT because the function returns a value; on no match {0, 0} is
        // returned.
        EXPECT_FALSE(rows.empty()) << type;
        return rows.empty() ? std::pair<qint64, qint64>{0, 0}
                            : std::pair<qint64, qint64>{devserver::AsInt(rows[0][0]), devserver::AsInt(rows[0][1])};
    }
    QString LocalExamFolder() const { return context.layout.GetUserFolder() + u"/local_exam"_s; }
    // The concept screen shown, worked by the driver.
    void ShowConcepts() {
        // Switching screens through the main window's menu button; the driver is rebuilt on the
        // concept screen and the tools are pointed at the concept channel.
        window->menuButton(TScreenKind::ConceptManage)->click();
        driver = std::make_unique<TScreenDriver>(
            qobject_cast<TCardListScreen*>(window->screen(TScreenKind::ConceptManage)));
        UseChannel(kConceptToolChannel);
    }

    std::unique_ptr<TScreenDriver> driver;
    QTemporaryDir temp;
    // The process id in the prefix keeps channel names apart from any other test process running
    // at the same time.
    const QString prefix = u"numira-e2e-%1-"_s.arg(getpid());
    TScopedEnv env;
};

} // namespace

TEST_F(ExamToolsEndToEnd, AnExamSavedInTheEditorShowsItsNewPictureOnItsCard) {
    OpenFolder(devserver::kDemoManyExamsFolder);
    auto* card = driver->CardAt<TFrameExam>(0);
    ASSERT_NE(card, nullptr);
    // The first picture must be in place before the edit, or the later comparison would mean
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->hasPicture(); }, 10000));
    const QImage before = Picture(card);

    Set("NUMIRA_EDITOR_SCRIPT", u"save"_s);
    Set("NUMIRA_EDITOR_NAME", u"편집기에서 고친 문항"_s);
    TScreenDriver::ClickIn(card, u"linkImageEdit"_s);

    // The editor drew new pictures; the card shows the server's copy.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->hasPicture() && Picture(card) != before; }, 10000));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamToolsEndToEnd, ANewExamFromTheEditorBecomesAServerExamInAFolder) {
    const qint64 target = devserver::kDemoEmptyFolder;
    OpenFolder(target);
    // Folders that already exist, so the one the editor creates can be picked out.
    const QStringList before = QDir(LocalExamFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    // "신규문제제작" starts the editor and goes on; the editor saves a local
    // exam.
    Set("NUMIRA_EDITOR_SCRIPT", u"save"_s);
    Set("NUMIRA_EDITOR_NAME", u"새로 만든 문항"_s);
    driver->Click(u"btnCreateExam"_s);
    QString made;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QString& entry : QDir(LocalExamFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                // The part after the first dash is the local key: "ek-123" gives "123", and the
                // folder must then hold 123.dat.
                const QString key = entry.section(u'-', 1);
                if (!before.contains(entry) && QFileInfo::exists(LocalExamFolder() + u"/%1/%2.dat"_s.arg(entry, key))) {
                    made = key;
                }
            }
            return !made.isEmpty();
        },
        15000));
    const qint32 localKey = made.toInt();

    // It is listed under the local root, goes into the cart, and the folder's
    // menu makes it a server exam there.
    driver->ClickNode(driver->tree()->localRootNode());
    TFrameExam* card = CardOf(localKey);
    ASSERT_NE(card, nullptr);
    TScreenDriver::ClickIn(card, u"linkImageSelect"_s);
    // The folder's context menu is built directly and its action triggered, without opening a real
    // popup.
    const std::unique_ptr<QMenu> menu = driver->tree()->BuildContextMenu(driver->Node(static_cast<qint32>(target)));
    QAction* create = menu->findChild<QAction*>(u"menuItemCreateExam"_s);
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->isEnabled());
    create->trigger();
    driver->WaitBuilt();

    const auto rows = harness.server().db().Query("SELECT exam_key, exam_name FROM exams WHERE cl_key = ?",
                                                  {std::int64_t{target}});
    // Exactly one exam in the target folder: the one made from the local exam.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(devserver::AsText(rows[0][1]), "새로 만든 문항");
    // What was sent leaves the store with the description; the editor's
    // own source documents stay where it wrote them.
    EXPECT_TRUE(QDir(LocalExamFolder() + u"/ek-"_s + made).entryList({u"*.dat"_s, u"*.zip"_s, u"*.png"_s}).isEmpty());
    // The new server exam's card is shown in the folder's listing.
    EXPECT_NE(CardOf(devserver::AsInt(rows[0][0])), nullptr);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamToolsEndToEnd, TheLectureMarksPlayABoardLectureAndAPictureLecture) {
    UseChannel(kLectureViewerChannel);
    const QString record = temp.filePath(u"viewer.txt"_s);
    Set("NUMIRA_RYXV_RECORD", record);

    const auto [board, boardLecture] = ExamWithBaseLecture("e-ryx");
    OpenFolder(Int("SELECT cl_key FROM exams WHERE exam_key = ?", board));
    TFrameExam* card = CardOf(board);
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card->findChild<QWidget*>(u"imageBaseLecture"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(record); }, 15000));
    const QString got = QString::fromUtf8(ReadBytes(record));
    // The board lecture's key must appear between two "|,|" separators, and the viewer must report
    // 3 pages.
    EXPECT_TRUE(got.contains(u"|,|%1|,|"_s.arg(boardLecture))) << got.toStdString();
    EXPECT_TRUE(got.contains(u"pages=3"_s)) << got.toStdString();

    const auto [picture, pictureLecture] = ExamWithBaseLecture("e-img");
    OpenFolder(Int("SELECT cl_key FROM exams WHERE exam_key = ?", picture));
    card = CardOf(picture);
    ASSERT_NE(card, nullptr);
    QString shown;
    int pages = 0;
    // The picture lecture opens in a modal dialog: wait up to 5 s for its load, read the key and
    // page count, then close it with Escape.
    WhenModal<TFormImageLecture>([&](TFormImageLecture* dialog) {
        (void)QTest::qWaitFor([&] { return !dialog->isLoading(); }, 5000);
        shown = dialog->lectureKeyText();
        pages = dialog->pageCount();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(card->findChild<QWidget*>(u"imageBaseLecture"_s), Qt::LeftButton);
    EXPECT_EQ(shown, QString::number(pictureLecture));
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamToolsEndToEnd, AConceptSavedInTheEditorGoesToTheServerAndShowsOnItsCard) {
    ShowConcepts();
    OpenFolder(devserver::kDemoConceptTwoPageFolder);
    auto* card = driver->CardAt<TFrameConcept>(0);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->hasPicture(); }, 10000));
    const QImage before = card->findChild<QLabel*>(u"imageCard"_s)->pixmap().toImage();
    // The key is read before the edit so the server row can be checked afterward.
    const qint64 key = card->conceptInfo->concept_key;

    Set("NUMIRA_EDITOR_SCRIPT", u"save"_s);
    Set("NUMIRA_EDITOR_NAME", u"편집기에서 고친 개념"_s);
    TScreenDriver::ClickIn(card, u"imageEdit"_s);

    // Fetched, edited, sent back: the server has the new name and the card
    // its new picture.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return card->hasPicture() && card->findChild<QLabel*>(u"imageCard"_s)->pixmap().toImage() != before;
        },
        10000));
    // The server must hold the name the editor saved.
    const auto rows = harness.server().db().Query("SELECT concept_name FROM concepts WHERE concept_key = ?", {key});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(devserver::AsText(rows[0][0]), "편집기에서 고친 개념");
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ExamToolsEndToEnd, ANewConceptFromTheEditorBecomesAServerConceptInAFolder) {
    ShowConcepts();
    const qint64 target = devserver::kDemoConceptEmptyFolder;
    OpenFolder(target);
    const QString local = context.layout.GetUserFolder() + u"/local_concept"_s;
    const QStringList before = QDir(local).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    Set("NUMIRA_EDITOR_SCRIPT", u"save"_s);
    Set("NUMIRA_EDITOR_NAME", u"새로 만든 개념"_s);
    driver->Click(u"btnCreateConcept"_s);
    QString made;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QString& entry : QDir(local).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                // Same naming as local exams: the number after the first dash names the .dat file
                // inside the folder.
                const QString number = entry.section(u'-', 1);
                if (!before.contains(entry) && QFileInfo::exists(local + u"/%1/%2.dat"_s.arg(entry, number))) {
                    made = number;
                }
            }
            return !made.isEmpty();
        },
        15000));

    driver->ClickNode(driver->tree()->localRootNode());
    TFrameConcept* card = nullptr;
    // Finds the card of the new local concept among those shown under the local root.
    for (TFrameConcept* shown : driver->Cards<TFrameConcept>()) {
        if (shown->conceptInfo && shown->conceptInfo->concept_key == made.toInt()) {
            card = shown;
        }
    }
    ASSERT_NE(card, nullptr);
    TScreenDriver::ClickIn(card, u"linkImageSelect"_s);
    const std::unique_ptr<QMenu> menu = driver->tree()->BuildContextMenu(driver->Node(static_cast<qint32>(target)));
    QAction* create = menu->findChild<QAction*>(u"menuItemAddConcept"_s);
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->isEnabled());
    create->trigger();
    driver->WaitBuilt();

    const auto rows = harness.server().db().Query("SELECT concept_name FROM concepts WHERE cl_key = ?",
                                                  {std::int64_t{target}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(devserver::AsText(rows[0][0]), "새로 만든 개념");
    // Once the concept has gone to the server, its .dat, .zip and .png files are gone from the
    // local store.
    EXPECT_TRUE(QDir(local + u"/ck-"_s + made).entryList({u"*.dat"_s, u"*.zip"_s, u"*.png"_s}).isEmpty());
    // The target folder now shows just the new concept.
    EXPECT_EQ(driver->ShownCards(), 1);
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}
