// What a list screen does with list replies it cannot read, and with records
// whose keys are not keys: each screen is opened on the stand-in server, then
// lists again from a scripted server that answers the listing's address.

#include "CardScreenFixture.h"
#include "ScriptedServer.h"
#include "Seed.h"
#include "net/ListReply.h"
#include "screens/concepts/FrameConceptManage.h"
#include "screens/lectures/FrameLectureManage.h"
#include "screens/linkexams/FrameLinkExamManage.h"
#include "screens/reports/FrameCsManage.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kBad = QString::fromUtf8(kBadReplyText);
const QString kEmptyFolder = u"이 폴더에는 항목이 없습니다."_s;
const QString kFailedList = u"목록을 가져오지 못했습니다."_s;

// Where a screen's listing reads its list: the address, the member of
// "value" that holds the list (empty: "value" is the list) and what else
// "value" holds beside it.
struct TListing {
    QByteArray address;
    QByteArray member;
    QByteArray besides = {};
};

// A reply whose list is given: "value" is the list itself, or an object with
// the list in its member.
QByteArray ListReply(const TListing& listing, const QByteArray& list) {
    const QByteArray value =
        listing.member.isEmpty() ? list : "{" + listing.besides + "\"" + listing.member + "\":" + list + "}";
    return R"({"code":"OK","value":)" + value + "}";
}

// Answers the listing's address with the reply and every other call (the
// makers beside the lectures, ...) with an empty list; pictures are not
// there.
TScriptedServer::Script Answering(const QByteArray& address, const QByteArray& reply) {
    return [address, reply](const TScriptedServer::Request& request) {
        if (request.method != "POST") {
            return TScriptedServer::Response(404, "Not Found", "");
        }
        return TScriptedServer::Response(
            200, "OK", request.path.endsWith(address) ? reply : R"({"code":"OK","value":[]})");
    };
}

// The replies of one kind each: those that hold no list the program can read
// say so, the others list nothing.
struct TReplyCase {
    const char* what;
    std::function<QByteArray(const TListing&)> reply;
    bool unreadable;
};

const TReplyCase kReplyCases[] = {
    {"a text as value", [](const TListing&) { return QByteArray(R"({"code":"OK","value":"[]"})"); }, true},
    {"no value", [](const TListing&) { return QByteArray(R"({"code":"OK"})"); }, true},
    {"an object where the list belongs", [](const TListing& l) { return ListReply(l, R"({"k":1})"); }, true},
    {"a number where the list belongs", [](const TListing& l) { return ListReply(l, "5"); }, true},
    {"an empty list", [](const TListing& l) { return ListReply(l, "[]"); }, false},
    {"null for the list", [](const TListing& l) { return ListReply(l, "null"); }, false},
};

template <typename Screen> class ListReplies : public ::testing::Test, public TCardScreenFixture<Screen> {
protected:
    void SetUp() override {
        this->MakeScreen();
        m_standIn = this->settings.serverUrl;
    }
    // Lists again (the refresh picture) from the stand-in server, or from a
    // scripted one that answers the listing with the reply (and stays until
    // the next listing, for the pictures of what it listed).
    void Relist(const std::optional<QByteArray>& address = std::nullopt, const QByteArray& reply = {}) {
        if (address) {
            m_scripted = std::make_unique<TScriptedServer>(Answering(*address, reply));
            this->settings.serverUrl = m_scripted->url();
        } else {
            this->settings.serverUrl = m_standIn;
        }
        this->driver->Click(u"imageRefresh"_s);
        ASSERT_TRUE(this->driver->WaitBuilt());
    }
    // Every reply case, each after the list was shown from the stand-in.
    void ExpectEveryReplyCase(const TListing& listing, const QString& area) {
        for (const TReplyCase& c : kReplyCases) {
            SCOPED_TRACE(c.what);
            Relist();
            ASSERT_GT(this->driver->ShownCards(area), 0);
            this->prompter.messages.clear();
            Relist(listing.address, c.reply(listing));
            EXPECT_EQ(this->prompter.messages, c.unreadable ? QStringList{kBad} : QStringList{});
            EXPECT_EQ(this->driver->ShownCards(area), 0);
            EXPECT_EQ(this->driver->template Find<TCardArea>(area)->emptyText(),
                      c.unreadable ? kFailedList : kEmptyFolder);
        }
    }

private:
    QString m_standIn;
    std::unique_ptr<TScriptedServer> m_scripted;
};

using LectureListReplies = ListReplies<TFrameLectureManage>;
using ConceptListReplies = ListReplies<TFrameConceptManage>;
using LinkExamListReplies = ListReplies<TFrameLinkExamManage>;
using ReportListReplies = ListReplies<TFrameCsManage>;

} // namespace

// ---- replies that hold no list -------------------------------------------------------------

TEST_F(LectureListReplies, ARepliedListThatIsNoListIsNoEmptyFolder) {
    ASSERT_NE(Open(devserver::kDemoLectureMixFolder), nullptr);
    ExpectEveryReplyCase({"getLectureList.json", "lectureArray", R"("lecture_cnt":0,)"},
                         u"scrollBoxLecture"_s);
}

TEST_F(ConceptListReplies, ARepliedListThatIsNoListIsNoEmptyFolder) {
    ASSERT_NE(Open(devserver::kDemoConceptTwoPageFolder), nullptr);
    ExpectEveryReplyCase({"getConceptList.json", ""}, u"scrollBoxConcept"_s);
}

TEST_F(LinkExamListReplies, ARepliedListThatIsNoListIsNoEmptyFolder) {
    QTest::mouseClick(driver->Find(u"btnGradeMid"_s), Qt::LeftButton);
    ASSERT_NE(Open(devserver::kDemoLinkExamFolder), nullptr);
    ExpectEveryReplyCase({"getHOLinkExamList.json", "linkExamArray", R"("linkExamPatArray":[],)"},
                         u"scrollBoxLinkExam"_s);
}

TEST_F(ReportListReplies, ARepliedListThatIsNoListIsNoEmptyList) {
    driver->Click(u"btnProcessCs"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    ExpectEveryReplyCase(
        {"getHOContentsReportList.json", "contentReportArray", R"("procUserArray":[{"user_key":12}],)"},
        u"scrollBoxCs"_s);
    // The staff list is read as strictly: with it unreadable, neither list shows.
    Relist();
    prompter.messages.clear();
    Relist(
        "getHOContentsReportList.json",
        R"({"code":"OK","value":{"procUserArray":{"user_key":12},"contentReportArray":[{"cs_key":1,"proc_user_key":12}]}})");
    EXPECT_EQ(prompter.messages, QStringList{kBad});
    EXPECT_EQ(driver->ShownCards(u"scrollBoxCs"_s), 0);
    EXPECT_EQ(driver->ShownCards(u"scrollBoxUserOfCs"_s), 0);
}

// ---- keys that are no keys -----------------------------------------------------------------

// A key is a whole number in the 32-bit range (or a text of one): a record
// whose key is anything else is left out, and the listing says how many.
// Absent and null read as 0, "none", as the reading rules have it.
TEST_F(ConceptListReplies, RecordsWhoseKeysAreNoKeysAreLeftOutAndCounted) {
    ASSERT_NE(Open(devserver::kDemoConceptTwoPageFolder), nullptr);
    const struct {
        const char* key;
        std::optional<qint32> listedAs;
    } keys[] = {
        {"1", 1},
        {"true", std::nullopt},
        {"1.5", std::nullopt},
        {"1e30", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {R"("12")", 12},
        {R"("12.5")", std::nullopt},
        {"2147483647", 2147483647},
        {"null", 0},
    };
    QByteArray list = "[";
    std::vector<qint32> listed;
    int leftOut = 0;
    for (const auto& k : keys) {
        list +=
            QByteArray(list.size() > 1 ? "," : "") + R"({"concept_name":"개념","concept_key":)" + k.key + "}";
        if (k.listedAs) {
            listed.push_back(*k.listedAs);
        } else {
            ++leftOut;
        }
    }
    list += R"(,{"concept_name":"번호 없는 개념"}])";
    listed.push_back(0);
    prompter.messages.clear();
    Relist("getConceptList.json", ListReply({"getConceptList.json", ""}, list));
    EXPECT_EQ(prompter.messages, QStringList{LeftOutText(leftOut)});
    std::vector<qint32> shown;
    for (const TFrameConcept* card : driver->Cards<TFrameConcept>(u"scrollBoxConcept"_s)) {
        shown.push_back(card->conceptInfo->concept_key);
    }
    EXPECT_EQ(shown, listed);
}

// One listing, one message: what the staff list and the report list left out
// together.
TEST_F(ReportListReplies, BothListsOfTheReportListingCountWhatTheyLeaveOutInOneMessage) {
    driver->Click(u"btnProcessCs"_s);
    ASSERT_TRUE(driver->WaitBuilt());
    prompter.messages.clear();
    Relist("getHOContentsReportList.json",
           R"({"code":"OK","value":{"procUserArray":[{"user_key":12,"user_name":"김수진"},{"user_key":1.5}],)"
           R"("contentReportArray":[{"cs_key":7,"proc_user_key":12,"cs_status":"writed"},)"
           R"({"cs_key":true,"proc_user_key":12},{"cs_key":2147483648,"proc_user_key":12}]}})");
    EXPECT_EQ(prompter.messages, QStringList{LeftOutText(3)});
    ASSERT_EQ(driver->ShownCards(u"scrollBoxUserOfCs"_s), 1);
    const auto rows = driver->Cards<TFrameCs>(u"scrollBoxCs"_s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->csInfo->cs_key, 7);
}
