/*
 * Checks the pattern card and the selection rules behind its five panels. Panel 0 stands for all
 * exams and panels 1 to 4 for the difficulties d1 to d4. TPatPanelRules is driven directly through
 * Load, Click, Clear and SelectAllIfNone. TFrameLinkExamPat is checked through its labels, icons,
 * rendered border and signals. Pattern builds the records, with fixed keys and name and the five
 * counts given.
 */
#include "ScreenFixture.h"
#include "screens/linkexams/FrameLinkExamPat.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

TLinkExamPatInfo Pattern(qint32 all, qint32 d1, qint32 d2, qint32 d3, qint32 d4) {
    TLinkExamPatInfo pat;
    pat.cl_key = 40;
    pat.pat_key = 7;
    pat.pat_name = u"일차함수의 그래프"_s;
    pat.exam_cnt = all;
    pat.d1_exam_cnt = d1;
    pat.d2_exam_cnt = d2;
    pat.d3_exam_cnt = d3;
    pat.d4_exam_cnt = d4;
    return pat;
}

// The selected panels as a text: "a" for "all", digits for difficulties,
// "-" for none.
QString Selection(const TPatPanelRules& rules) {
    QString text;
    for (int i = 0; i < 5; ++i) {
        if (rules.isSelected(i)) {
            text += i == 0 ? u"a"_s : QString::number(i);
        }
    }
    return text.isEmpty() ? u"-"_s : text;
}

class PatCard : public ::testing::Test, public TScreenFixture {
protected:
    // The card is created after pictures exists and is given it in its constructor.
    PatCard() : pictures(client.httpOptions()) {
        card = std::make_unique<TFrameLinkExamPat>(context, pictures);
        card->show();
    }
    QString Text(const char* name) const { return card->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    // Reads the card's leftmost pixel at half height, where the selection border is drawn.
    QRgb BorderPixel() const { return card->grab().toImage().pixel(0, card->height() / 2); }

    TPictureFetcher pictures;
    std::unique_ptr<TFrameLinkExamPat> card;
};

} // namespace

TEST(PatPanelRules, CountsByHint) {
    const TLinkExamPatInfo pat = Pattern(10, 1, 2, 3, 4);
    // Hints are matched exactly: an unknown difficulty, an empty hint and uppercase "ALL" all
    // count 0.
    const std::pair<const char*, qint32> cases[] = {{"all", 10}, {"d1", 1}, {"d2", 2}, {"d3", 3},
                                                    {"d4", 4},   {"d5", 0}, {"", 0},   {"ALL", 0}};
    for (const auto& [hint, count] : cases) {
        EXPECT_EQ(GetDifficultyExamCnt(pat, QString::fromLatin1(hint)), count) << hint;
    }
}

TEST(PatPanelRules, ClickSequences) {
    // d3 has no exams: its panel ignores clicks.
    const TLinkExamPatInfo pat = Pattern(7, 2, 4, 0, 1);
    struct Case {
        const char* name;
        std::vector<int> clicks;  // -1: the card is unselected, -2: selected
        const char* selected;
    } cases[] = {
        {"loaded", {}, "-"},
        {"the card selected", {-2}, "a"},
        {"one difficulty replaces all", {-2, 2}, "2"},
        {"a difficulty chosen first stays when the card is selected", {2, -2}, "2"},
        {"difficulties add up", {1, 4}, "14"},
        {"deselecting the last one brings all back", {1, 1}, "a"},
        {"all clears the difficulties", {1, 2, 0}, "a"},
        {"a panel without exams is ignored", {3}, "-"},
        {"ignored among others", {2, 3}, "2"},
        {"an unselected card has no panel", {1, -1}, "-"},
        {"a click after unselecting chooses that panel alone", {1, 2, -1, 4}, "4"},
        {"all after unselecting", {-1, 0}, "a"},
    };
    // Each case starts from freshly loaded rules. For {1, 1} the second click deselects d1, and
    // since nothing is left the result is "a". For {1, 2, -1, 4} Clear empties the selection, so 4
    // ends up alone.
    for (const Case& c : cases) {
        TPatPanelRules rules;
        rules.Load(pat);
        for (const int click : c.clicks) {
            if (click == -1) {
                rules.Clear();
            } else if (click == -2) {
                rules.SelectAllIfNone();
            } else {
                rules.Click(click);
            }
        }
        EXPECT_EQ(Selection(rules), QString::fromLatin1(c.selected)) << c.name;
    }

    TPatPanelRules empty;
    empty.Load(Pattern(0, 0, 0, 0, 0));
    // With every count 0, even the all panel refuses clicks and Click returns false.
    EXPECT_FALSE(empty.Click(0));
    EXPECT_FALSE(empty.Click(1));
    EXPECT_EQ(Selection(empty), u"-"_s);
}

TEST_F(PatCard, ShowsNameCountsAndGreyedIcons) {
    // The d4 count is -1, to show that a count below 1 prints as 0.
    TLinkExamPatInfo pat = Pattern(5, 3, 0, 2, -1);
    card->LoadFrame(&pat);
    EXPECT_EQ(Text("labelPatName"), pat.pat_name);
    EXPECT_EQ(card->findChild<QLabel*>(u"labelPatName"_s)->toolTip(), pat.pat_name);
    EXPECT_EQ(Text("labelPatAllCnt"), u"5"_s);
    EXPECT_EQ(Text("labelDifficulty1Cnt"), u"3"_s);
    EXPECT_EQ(Text("labelDifficulty2Cnt"), u"0"_s);
    EXPECT_EQ(Text("labelDifficulty3Cnt"), u"2"_s);
    EXPECT_EQ(Text("labelDifficulty4Cnt"), u"0"_s);  // a count below 1 shows 0
    const auto icon = [&](const char* name) {
        return card->findChild<QLabel*>(QString::fromLatin1(name))->pixmap().toImage();
    };
    // A difficulty with exams uses icon i - 1, and one without uses the greyed icon i + 3. So d1
    // (3 exams) gets 0, d2 (0) gets 5, d3 (2) gets 2 and d4 (-1) gets 7.
    EXPECT_EQ(icon("imageDifficulty1"), icons.icon(TIconListId::ImgDifficulty, 0).toImage());
    EXPECT_EQ(icon("imageDifficulty2"), icons.icon(TIconListId::ImgDifficulty, 5).toImage());
    EXPECT_EQ(icon("imageDifficulty3"), icons.icon(TIconListId::ImgDifficulty, 2).toImage());
    EXPECT_EQ(icon("imageDifficulty4"), icons.icon(TIconListId::ImgDifficulty, 7).toImage());

    // The same card shows another pattern without keeping anything.
    TLinkExamPatInfo adding;
    adding.pat_name = u"유형 추가 하여 문항배치"_s;
    // The card is selected before the reload, so the check below shows that loading clears
    // current.
    card->onClickFrame(true);
    card->LoadFrame(&adding);
    EXPECT_FALSE(card->current);
    for (const char* name : {"labelPatAllCnt", "labelDifficulty1Cnt", "labelDifficulty3Cnt"}) {
        EXPECT_EQ(Text(name), u"0"_s) << name;
    }
    // The new pattern has no exams for d1, so its icon is the greyed 1 + 3 = 4.
    EXPECT_EQ(icon("imageDifficulty1"), icons.icon(TIconListId::ImgDifficulty, 4).toImage());
}

TEST_F(PatCard, SelectionBorderAndPanels) {
    TLinkExamPatInfo pat = Pattern(5, 3, 2, 0, 0);
    card->LoadFrame(&pat);
    // Grey (160,160,160) marks an unselected card and blue (0,153,255) a selected one.
    EXPECT_EQ(BorderPixel(), qRgb(160, 160, 160));
    EXPECT_FALSE(card->panel(0)->selected);
    // Selecting the card selects the all panel. A difficulty click then replaces it.
    card->onClickFrame(true);
    EXPECT_EQ(BorderPixel(), qRgb(0, 153, 255));
    EXPECT_TRUE(card->panel(0)->selected);
    card->onClickDifficulty(2);
    EXPECT_TRUE(card->panel(2)->selected);
    EXPECT_FALSE(card->panel(0)->selected);
    // Unselecting the card clears all five panels.
    card->onClickFrame(false);
    EXPECT_EQ(BorderPixel(), qRgb(160, 160, 160));
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(card->panel(i)->selected) << i;
    }
}

TEST_F(PatCard, ClicksAnywhereReachTheCard) {
    TLinkExamPatInfo pat = Pattern(5, 3, 2, 0, 0);
    card->LoadFrame(&pat);
    QSignalSpy clicks(card.get(), &TSideCard::cardClicked);
    QSignalSpy panels(card.get(), &TFrameLinkExamPat::difficultyClicked);
    // The name, a count label inside a panel (a grandchild) and the card's
    // own background.
    QTest::mouseClick(card->findChild<QLabel*>(u"labelPatName"_s), Qt::LeftButton);
    QTest::mouseClick(card->findChild<QLabel*>(u"labelDifficulty2Cnt"_s), Qt::LeftButton);
    // A point near the bottom-right corner stays on the card's own background.
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(card->width() - 2, card->height() - 1));
    EXPECT_EQ(clicks.count(), 3);
    // Only the count label inside the d2 panel also fires difficultyClicked, and its second
    // argument is the panel index 2.
    ASSERT_EQ(panels.count(), 1);
    EXPECT_EQ(panels.at(0).at(1).toInt(), 2);
}
