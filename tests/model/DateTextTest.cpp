/*
 * Tests the date helpers against a pinned clock and the text helpers on plain inputs. FixedClock
 * fixes Clock before each test that uses it and resets it afterwards, so the date functions see
 * the same instant on every run and later tests see the real clock again. The text tests cover
 * field and token lookups, a parent walk over a tree the caller supplies, and a filtered view of
 * owned format files.
 */
#include "model/DateUtils.h"
#include "model/TextUtils.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {
class FixedClock : public ::testing::Test {
protected:
    void SetUp() override { Clock::SetFixed(QDateTime(QDate(2026, 3, 31), QTime(14, 5, 9))); }
    void TearDown() override { Clock::Reset(); }
};
} // namespace

// Up to 60 seconds the text stays a two-digit seconds value; from 61 on the minutes part appears,
// and 3600 is still shown in minutes. Negative input shows as zero.
TEST(Dates, SecondsToText) {
    for (const auto& [seconds, text] : {std::pair{0, "00초"}, {5, "05초"}, {60, "60초"}, {61, "01분 01초"},
                                        {3599, "59분 59초"}, {3600, "60분 00초"}, {-3, "00초"}}) {
        EXPECT_EQ(SecondsToText(seconds), QString::fromUtf8(text)) << seconds;
    }
}

TEST_F(FixedClock, TodayAndYears) {
    EXPECT_EQ(Today(), "2026-03-31");
    EXPECT_EQ(YearBefore(0), "2026");
    EXPECT_EQ(YearBefore(3), "2023");
    EXPECT_EQ(FirstDayOfYear(2024), "2024-01-01");
}

// Unpadded dates and a trailing time are accepted and the result is padded; an empty date or one
// in another order gives an empty result.
TEST_F(FixedClock, DateBefore) {
    struct Case {
        const char* date;
        int years, months, days;
        const char* result;
    } cases[] = {
        {"2026-03-31", 0, 1, 0, "2026-02-28"},  // month end: last day of the previous month
        {"2024-03-31", 0, 1, 0, "2024-02-29"},  // leap year
        {"2026-05-31", 0, 1, 0, "2026-04-30"},
        {"2026-03-31", 0, 6, 0, "2025-09-30"},
        {"2024-02-29", 1, 0, 0, "2023-02-28"},
        {"2026-01-05", 0, 0, 10, "2025-12-26"},
        {"2026-3-1", 1, 2, 1, "2024-12-31"},
        {"2026-03-31", -1, -1, -1, "2026-03-31"},  // only positive steps count
        {"2026-03-31 10:22:00", 0, 1, 0, "2026-02-28"},
        {"", 0, 1, 0, ""},
        {"31.03.2026", 0, 1, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateBefore(c.date, c.years, c.months, c.days), c.result) << c.date;
    }
}

// Whole calendar days are counted regardless of the time of day, so the late-evening time still
// counts as 29. Empty or dash input gives 100.
TEST_F(FixedClock, DaysSince) {
    EXPECT_EQ(DaysSince("2026-03-31"), 0);
    EXPECT_EQ(DaysSince("2026-03-02 23:59:59"), 29);
    EXPECT_EQ(DaysSince("2026-03-01"), 30);
    EXPECT_EQ(DaysSince(""), 100);
    EXPECT_EQ(DaysSince("-"), 100);
}

TEST(Text, SplittingAndTokens) {
    // Spaces, tabs and CR LF pairs are removed, while a lone CR or a lone LF is kept.
    EXPECT_EQ(StripBlanks("a b\tc\r\nd\re\n"), "abcd\re\n");
    EXPECT_EQ(SplitText("a,b", ',', 3), (QStringList{"a", "b", ""}));
    EXPECT_EQ(SplitText("a", ',', 4), (QStringList{"a", ""}));
    EXPECT_EQ(SplitText("a,,b", ',', 0), (QStringList{"a", "", "b"}));
    // Fields are numbered from 1 and keep their surrounding spaces; 0, or a number past the end,
    // gives an empty text.
    EXPECT_EQ(FieldAt("중1 - 수와 연산 - 소인수분해", '-', 2), " 수와 연산 ");
    EXPECT_EQ(FieldAt("a-b", '-', 3), "");
    EXPECT_EQ(FieldAt("a-b", '-', 0), "");
    // Tokens are trimmed and empty ones are skipped, so three remain; TokenAt also counts from 1.
    EXPECT_EQ(CountTokens("  a, b ,,c  ", ","), 3);
    EXPECT_EQ(TokenAt("  a, b ,,c  ", ",", 2), "b");
    EXPECT_EQ(TokenAt("a,b", ",", 3), "");
}

TEST(Text, CategoryPathWalksToTheFirstTopLevelNode) {
    struct Node {
        QString name;
        const Node* parent;
    };
    const Node first{"수학", nullptr};
    const Node child{"중1", &first};
    const Node grandChild{"정수", &child};
    const Node otherTop{"국어", nullptr};
    const Node otherChild{"문법", &otherTop};
    const auto parentOf = [](const Node* n) { return n->parent; };
    const auto nameOf = [](const Node* n) { return n->name; };
    // The path stops before the given top node but keeps any other top-level node it reaches. With
    // the flag set the last name is dropped, and for a child directly under the top this leaves
    // the top's own name.
    EXPECT_EQ(CategoryPath(&grandChild, &first, false, parentOf, nameOf), "중1 - 정수");
    EXPECT_EQ(CategoryPath(&grandChild, &first, true, parentOf, nameOf), "중1");
    EXPECT_EQ(CategoryPath(&child, &first, true, parentOf, nameOf), "수학");
    EXPECT_EQ(CategoryPath(&first, &first, false, parentOf, nameOf), "수학");
    EXPECT_EQ(CategoryPath(&otherChild, &first, false, parentOf, nameOf), "국어 - 문법");
}

TEST(Text, FormatFilesOfChapterType) {
    TOwnedList<TFormatFileInfo> files;
    for (const char* type : {"unit", "cover", "unit"}) {
        files.push_back(std::make_unique<TFormatFileInfo>());
        files.back()->chapter_type_id = type;
    }
    // The view holds the owning list's own pointers, in list order.
    const auto view = FormatFilesOfChapterType(files, "unit");
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[0], files[0].get());
    EXPECT_EQ(view[1], files[2].get());
}
