// The exam screen while its API calls wait in the program's waiter, with the
// stand-in server slowed on demand: what the event loop runs meanwhile (the
// paced loader of a page build, picture results, timers, another API call)
// must not touch what the waiting call's caller relies on.

#include "ScreenDriver.h"
#include "ScreenFixture.h"
#include "ScriptedServer.h"
#include "Seed.h"
#include "app/CallWait.h"
#include "screens/exams/FrameExamManage.h"

#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kExamPath = QString::fromLatin1(kExamApi);

// The program's waiter, which also lets the test act when a call starts
// waiting (once, when armed).
class TWatchedWaiter : public ICallWaiter {
public:
    void Wait(TCallInProgress& call) override {
        if (auto started = std::exchange(onNextWait, nullptr)) {
            started();
        }
        m_inner.Wait(call);
    }
    std::function<void()> onNextWait;

private:
    TWindowCallWaiter m_inner;
};

class ScreenWhileCallsWait : public ::testing::Test, public TScreenFixture {
protected:
    ScreenWhileCallsWait()
        : apiRelay(harness.server().port()), pictureRelay(harness.server().port()),
          apiSettings(Through(apiRelay)), pictureSettings(Through(pictureRelay)),
          slowSession{pictureSettings, user, layout, prompter, slowApi}, slowContext{slowSession, shell,
                                                                                     icons} {
        slowApi.SetWaiter(&waiter);
    }

    TSettings Through(const TRelay& relay) const {
        TSettings s = settings;
        s.serverUrl = u"https://127.0.0.1:%1"_s.arg(relay.port());
        return s;
    }

    // A new folder under the inner demo folder with n demo exams no other
    // folder of this test holds.
    qint32 FolderWith(int n, const QString& name) {
        const qint64 depth = devserver::AsInt(harness.server()
                                                  .db()
                                                  .Query("SELECT depth FROM categories WHERE cl_key = ?",
                                                         {std::int64_t{devserver::kDemoInnerFolder}})
                                                  .at(0)
                                                  .at(0));
        const QJsonObject created = api.Form(kExamPath + u"createCategItem.json"_s,
                                             {{u"pParentId"_s, QString::number(devserver::kDemoInnerFolder)},
                                              {u"pDepth"_s, QString::number(depth + 1)},
                                              {u"pText"_s, name},
                                              {u"pOrder"_s, u"0"_s}});
        const qint32 key = created.value("value").toObject().value("id").toString().toInt();
        EXPECT_GT(key, 0);
        QStringList taken{u"0"_s};
        for (const qint32 made : m_made) {
            taken << QString::number(made);
        }
        QJsonArray exams;
        for (const auto& row :
             harness.server().db().Query(("SELECT exam_key FROM exams WHERE cl_key NOT IN (" +
                                          taken.join(u',') + ") ORDER BY exam_key LIMIT ?")
                                             .toStdString(),
                                         {std::int64_t{n}})) {
            exams.append(QJsonObject{{u"exam_key"_s, static_cast<qint64>(devserver::AsInt(row[0]))}});
        }
        EXPECT_TRUE(IsOk(api.Json(kExamPath + u"moveExamCateg.json"_s,
                                  QJsonObject{{u"clKey"_s, key}, {u"examArray"_s, exams}})));
        m_made.push_back(key);
        return key;
    }
    std::vector<qint32> KeysOf(qint32 folder) {
        std::vector<qint32> keys;
        for (const auto& row : harness.server().db().Query(
                 "SELECT exam_key FROM exams WHERE cl_key = ? ORDER BY exam_key", {std::int64_t{folder}})) {
            keys.push_back(static_cast<qint32>(devserver::AsInt(row[0])));
        }
        return keys;
    }

    void MakeScreen() {
        screen = std::make_unique<TFrameExamManage>(slowContext, nullptr);
        screen->resize(1400, 900);
        screen->show();
        screen->LoadFrame();
        driver = std::make_unique<TScreenDriver>(screen.get());
        QObject::connect(&screen->pictures(), &TPictureFetcher::pictureReady, [this] { ++pictureResults; });
    }
    void Open(qint32 key) {
        ASSERT_NE(driver->OpenPath(FolderPath(key)), nullptr);
        ASSERT_TRUE(driver->WaitBuilt());
    }
    std::vector<qint32> ShownKeys() const {
        std::vector<qint32> keys;
        for (auto* card : driver->Cards<TFrameExam>()) {
            keys.push_back(card->examInfo->exam_key);
        }
        return keys;
    }
    // Every card the screen made, shown or not.
    QList<TFrameExam*> AllCards() const { return screen->findChildren<TFrameExam*>(); }
    // Runs step after the time (inside the wait).
    static void At(int ms, std::function<void()> step) { QTimer::singleShot(ms, qApp, std::move(step)); }

    TRelay apiRelay;
    TRelay pictureRelay;
    TSettings apiSettings;
    TSettings pictureSettings;
    TApiClient slowApi{apiSettings, layout, prompter};
    TWatchedWaiter waiter;
    TSession slowSession;
    TScreenContext slowContext;
    std::unique_ptr<TFrameExamManage> screen;
    std::unique_ptr<TScreenDriver> driver;
    int pictureResults = 0;
    std::vector<qint32> m_made;
};

} // namespace

TEST_F(ScreenWhileCallsWait, ANewListingWaitsUntouchedByTheOldPagesBuildAndPictures) {
    const qint32 first = FolderWith(50, u"wait 1"_s);
    const qint32 second = FolderWith(50, u"wait 2"_s);
    MakeScreen();
    Open(first);

    // Pictures painted on cards once the listing has begun, with the key the
    // card held.
    std::vector<std::pair<bool, qint32>> painted; // (while the call waited, key)
    bool listing = false;
    bool waiting = false;
    for (TFrameExam* card : AllCards()) {
        QObject::connect(card, &TCardBase::picturePainted, [&, card] {
            if (listing) {
                painted.emplace_back(waiting, card->examInfo ? card->examInfo->exam_key : 0);
            }
        });
    }
    // The first folder's page is built again with its pictures fetched anew,
    // which the server holds back for now...
    pictureRelay.Hold(true);
    screen->pictures().ForgetAll();
    const qint64 asked = pictureRelay.clientBytes();
    driver->Click(u"panelDiff0"_s);
    ASSERT_TRUE(screen->IsBuildingPage());
    // The picture workers have sent their first requests (no event is
    // handled meanwhile: no card is placed yet).
    for (int i = 0; i < 2000 && pictureRelay.clientBytes() == asked; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(pictureRelay.clientBytes(), asked);

    // ...and before a card is placed the second folder is listed, its reply
    // held back as well.
    struct Look {
        int shownCards = -1;
        int cardsWithRecord = -1;
        int pictureResults = 0;
        bool nestedRet = true;
        bool nestedObject = true;
    } look;
    int resultsBefore = 0;
    waiter.onNextWait = [&] {
        listing = true;
        waiting = true;
        resultsBefore = pictureResults;
        At(100, [&] { pictureRelay.Hold(false); });
        At(400, [&] {
            look.shownCards = driver->ShownCards();
            const QList<TFrameExam*> cards = AllCards();
            look.cardsWithRecord = static_cast<int>(std::count_if(
                cards.begin(), cards.end(), [](const TFrameExam* card) { return card->hasRecord(); }));
            look.pictureResults = pictureResults - resultsBefore;
            // What a timer of the program would do: an API call of its own.
            TPostResult nested;
            slowApi.PostRequest(slowApi.Url(kExamPath + u"getExamList.json"_s), u"pClKey=1"_s, u"form"_s,
                                nested, true);
            look.nestedRet = nested.ret;
            look.nestedObject = nested.json.has_value();
        });
        At(500, [&] {
            waiting = false;
            apiRelay.Hold(false);
        });
    };
    apiRelay.Hold(true);
    EXPECT_TRUE(screen->GetExamList(second, 1));
    ASSERT_TRUE(driver->WaitBuilt());

    // While the listing waited, the old build placed no card, no card held
    // a record and the pictures that came in were painted nowhere.
    EXPECT_EQ(look.shownCards, 0);
    EXPECT_EQ(look.cardsWithRecord, 0);
    EXPECT_GE(look.pictureResults, 1);
    for (const auto& [duringWait, key] : painted) {
        EXPECT_FALSE(duringWait) << key;
    }
    // The other call was refused and sent nothing.
    EXPECT_FALSE(look.nestedRet);
    EXPECT_FALSE(look.nestedObject);

    // The second folder shows whole, and its cards get their own pictures.
    const std::vector<qint32> expected = KeysOf(second);
    EXPECT_EQ(ShownKeys(), expected);
    const std::set<qint32> secondKeys(expected.begin(), expected.end());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::count_if(painted.begin(), painted.end(),
                                 [&](const auto& p) { return secondKeys.count(p.second) > 0; }) >= 50;
        },
        10000));
    for (const auto& [duringWait, key] : painted) {
        EXPECT_TRUE(secondKeys.count(key) > 0 || !key) << key;
    }
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}

TEST_F(ScreenWhileCallsWait, ACartChangeWaitsWhileThePageGoesOnBeingBuilt) {
    const qint32 folder = FolderWith(100, u"wait cart"_s);
    MakeScreen();
    Open(folder);
    driver->ClickSelect(0);
    driver->ClickSelect(1);
    const std::vector<qint32> keys = KeysOf(folder);
    ASSERT_EQ(keys.size(), 100u);

    // Page 2 starts to build; the cart's delete goes out meanwhile, and its
    // reply is held back while the page goes on being built.
    struct Look {
        int shownAtStart = -1;
        int shownLater = -1;
        QString cart;
        QString count;
    } look;
    // The reply is let go once the page is built (or after ten seconds):
    // how long the build takes depends on the machine, not on the wait.
    QTimer watch;
    QElapsedTimer held;
    waiter.onNextWait = [&] {
        look.shownAtStart = driver->ShownCards();
        held.start();
        QObject::connect(&watch, &QTimer::timeout, qApp, [&] {
            if (driver->ShownCards() < 50 && held.elapsed() < 10000) {
                return;
            }
            watch.stop();
            look.shownLater = driver->ShownCards();
            look.cart = driver->Text(u"labelCart"_s);
            look.count = driver->Text(u"panelDiff0Count"_s);
            apiRelay.Hold(false);
        });
        watch.start(20);
    };
    QToolButton* page2 = nullptr;
    for (auto* button : screen->findChildren<QToolButton*>()) {
        if (button->objectName().startsWith(u"btnPage"_s) && button->text() == u"2"_s) {
            page2 = button;
        }
    }
    ASSERT_NE(page2, nullptr);
    apiRelay.Hold(true);
    bool buildingWhenAsked = false;
    TScreenDriver::ChooseFromMenu(
        [&] {
            QTest::mouseClick(page2, Qt::LeftButton);
            buildingWhenAsked = screen->IsBuildingPage();
            QTest::mouseClick(driver->Find(u"imageCart"_s), Qt::RightButton);
        },
        u"menuItemDeleteExam"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    EXPECT_TRUE(buildingWhenAsked);

    // The build went on during the wait without changing the cart or the
    // records the delete was made from.
    EXPECT_LT(look.shownAtStart, 50);
    EXPECT_EQ(look.shownLater, 50);
    EXPECT_EQ(look.cart, "2");
    EXPECT_EQ(look.count, "100");
    // Then the delete went through: both exams are gone, the cart is empty
    // and the list shows what the server holds now.
    EXPECT_EQ(KeysOf(folder), std::vector<qint32>(keys.begin() + 2, keys.end()));
    EXPECT_EQ(driver->Text(u"panelDiff0Count"_s), "98");
    EXPECT_FALSE(driver->Visible(u"panelCart"_s));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join('|').toStdString();
}
