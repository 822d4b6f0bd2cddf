/*
 * Table tests for the lookups that turn server codes into icon indexes, codes and display labels.
 * Each loop runs a list of input and expected pairs and prints the inputs on a failure. Unknown
 * and empty codes are included to pin down each fallback.
 */
#include "model/CodeTables.h"

#include <gtest/gtest.h>

TEST(CodeTables, IconIndexMappings) {
    // Answer indexes come in groups of three per kind (obj 0, sbj 3, des 6) plus an option offset
    // of D 0, Y 1, N 2. The unknown kind xyz lands in the last group, and an empty option counts
    // as D.
    struct AnswerCase {
        const char* kind;
        const char* option;
        int index;
    } answers[] = {{"obj", "D", 0}, {"obj", "Y", 1}, {"obj", "N", 2}, {"sbj", "D", 3}, {"sbj", "N", 5},
                   {"des", "D", 6}, {"des", "Y", 7}, {"xyz", "N", 8}, {"obj", "", 0}};
    for (const auto& c : answers) {
        EXPECT_EQ(AnswerKindIndex(c.kind, c.option), c.index) << c.kind << c.option;
    }

    // A key above zero picks the first slots, where summary and hint share 2. A key of zero or
    // below moves base, detail and hint to 3, 4 and 5. An unknown kind gives 0 either way.
    struct LectureKindCase {
        const char* kind;
        qint32 key;
        int index;
    } kinds[] = {{"base", 1, 0},   {"detail", 9, 1}, {"summary", 2, 2}, {"hint", 123, 2}, {"base", 0, 3},
                 {"detail", 0, 4}, {"hint", -1, 5},  {"other", 5, 0},   {"other", 0, 0}};
    for (const auto& c : kinds) {
        EXPECT_EQ(LectureKindIndex(c.kind, c.key), c.index) << c.kind << c.key;
    }

    // Level 11 gives 0 and 12 gives 1; 10 and below give 2, and 13 and above fall back to 1.
    for (const auto& [level, index] : {std::pair{11, 0}, {12, 1}, {10, 2}, {3, 2}, {13, 1}, {99, 1}}) {
        EXPECT_EQ(LectureLevelIndex(level), index) << level;
    }
    for (const auto& [code, index] : {std::pair{"d1", 0}, {"d4", 3}, {"d5", -1}, {"", -1}}) {
        EXPECT_EQ(DifficultyIndex(code), index) << code;
    }
    // Unlike DifficultyIndex, an unknown nonempty level code gives 0; only the empty code gives
    // -1.
    for (const auto& [code, index] : {std::pair{"hh", 0}, {"mm", 3}, {"ll", 6}, {"", -1}, {"zz", 0}}) {
        EXPECT_EQ(LevelIndex(code), index) << code;
    }
    for (const auto& [code, index] : {std::pair{"c-mp4", 0}, {"e-ryx", 1}, {"c-img", 2}, {"x", 0}}) {
        EXPECT_EQ(LectureTypeIndex(code), index) << code;
    }
    for (const auto& [code, index] : {std::pair{"base", 0}, {"adv", 2}, {"other", 3}, {"?", 0}}) {
        EXPECT_EQ(PatTypeIndex(code), index) << code;
    }
    for (const auto& [code, index] : {std::pair{"active", 0}, {"complete", 2}, {"inactive", 3}, {"?", 0}}) {
        EXPECT_EQ(StatusIndex(code), index) << code;
    }
    EXPECT_EQ(IsEmptyKey(0), 1);
    EXPECT_EQ(IsEmptyKey(-4), 1);
    EXPECT_EQ(IsEmptyKey(1), 0);
}

TEST(CodeTables, CodesAndLabels) {
    struct KindCodeCase {
        const char* type;
        int level;
        const char* code;
    } codes[] = {{"exam", 11, "lecdef"},    {"exam", 12, "lecdet"},    {"exam", 10, "lechint"},
                 {"concept", 11, "lecdef"}, {"concept", 10, "lecsum"}, {"concept", 13, ""},
                 {"lecture", 11, ""}};
    for (const auto& c : codes) {
        EXPECT_EQ(LectureKindCode(c.type, c.level), c.code) << c.type << c.level;
    }

    // For the exam type, three D options make sbj, N in the second place makes des, and all N make
    // obj; the concept type gets no kind.
    EXPECT_EQ(ExamAnswerKind("exam", "D", "D", "D"), "sbj");
    EXPECT_EQ(ExamAnswerKind("exam", "D", "N", "D"), "des");
    EXPECT_EQ(ExamAnswerKind("exam", "N", "N", "N"), "obj");
    EXPECT_EQ(ExamAnswerKind("concept", "D", "D", "D"), "");

    // Codes outside the tables give an empty label, not the code itself.
    EXPECT_EQ(GradeName("e1"), "초1");
    EXPECT_EQ(GradeName("m3"), "중3");
    EXPECT_EQ(GradeName("h1"), "");
    EXPECT_EQ(SchoolLevelName("elem"), "초등부");
    EXPECT_EQ(SchoolLevelName("high"), "고등부");
    EXPECT_EQ(SchoolLevelName("univ"), "");
}
