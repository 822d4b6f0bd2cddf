// The curriculum choice above the unit trees: the revision files, the grade
// buttons they give and the semesters of a grade.

#include "screens/common/Curriculum.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A program folder with revision files.
class TProgramFolder {
public:
    // Creates the manager subfolder first, then writes the file at RevisionFilePath, which is
    // <folder>/manager/<id>.json. A failed open ends Write through the fatal assertion.
    void Write(const QString& reviseId, const QByteArray& content) {
        QDir().mkpath(m_dir.path() + u"/manager"_s);
        QFile file(RevisionFilePath(m_dir.path(), reviseId));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString path() const { return m_dir.path(); }

private:
    // Each TProgramFolder owns its own temporary folder, which QTemporaryDir removes when the
    // object is destroyed.
    QTemporaryDir m_dir;
};

// Builds one JSON member. For example, Grades("e_list", 2, "초") gives
// "e_list":[{"grade_name":"초1","grade_id":"e_list1"},{"grade_name":"초2","grade_id":"e_list2"}].
// Each id repeats the list name, so a test can tell which list a button came from.
QByteArray Grades(const char* list, int count, const char* prefix) {
    QByteArray items;
    for (int i = 1; i <= count; ++i) {
        // A comma goes before every item but the first.
        items += (i > 1 ? "," : "") + QByteArray(R"({"grade_name":")") + prefix + QByteArray::number(i) +
                 R"(","grade_id":")" + list + QByteArray::number(i) + R"("})";
    }
    return '"' + QByteArray(list) + R"(":[)" + items + ']';
}

} // namespace

// Buttons 1–6 take the elementary list, 7–9 the middle and 10–16 the high school list. With two
// elementary grades, buttons 3–6 are hidden; with eight high school grades, button 16 shows 고7 and
// the eighth grade is dropped.
TEST(PatCurriculumTest, RevisionFileFillsGradeButtonsByItsThreeLists) {
    TProgramFolder folder;
    // Two elementary grades, three middle, and eight high school grades
    // for seven places: the eighth has no button.
    folder.Write(u"2022"_s, "{" + Grades("e_list", 2, "초") + "," + Grades("m_list", 3, "중") + "," +
                                Grades("h_list", 8, "고") + "}");
    TGradeButtons buttons;
    ASSERT_TRUE(ReadGradeButtons(RevisionFilePath(folder.path(), u"2022"_s), buttons));

    struct TCase {
        int tag;
        bool visible;
        QString caption;
        QString id;
    };
    const TCase cases[] = {
        {1, true, u"초1"_s, u"e_list1"_s}, {2, true, u"초2"_s, u"e_list2"_s}, {3, false, {}, {}},
        {6, false, {}, {}},                {7, true, u"중1"_s, u"m_list1"_s}, {9, true, u"중3"_s, u"m_list3"_s},
        {10, true, u"고1"_s, u"h_list1"_s}, {16, true, u"고7"_s, u"h_list7"_s},
    };
    for (const TCase& c : cases) {
        // Tags are 1-based, and the buttons are stored from index 0.
        const TChoiceButton& button = buttons[static_cast<size_t>(c.tag - 1)];
        EXPECT_EQ(button.visible, c.visible) << "button " << c.tag;
        // Captions and ids of hidden buttons are not checked.
        if (c.visible) {
            EXPECT_EQ(button.caption, c.caption) << "button " << c.tag;
            EXPECT_EQ(button.id, c.id) << "button " << c.tag;
        }
    }
}

TEST(PatCurriculumTest, MissingOrBrokenFileGivesNoGrades) {
    TProgramFolder folder;
    // "[1, 2]" is valid JSON but not an object, so 2015 fails like 2010, which has no file at all.
    folder.Write(u"2015"_s, "[1, 2]");
    struct TCase {
        QString revise;
        bool present;
    } const cases[] = {{u"2015"_s, false}, {u"2010"_s, false}};
    for (const auto& c : cases) {
        TGradeButtons buttons;
        // Marking a button visible first shows that a failed read still resets every button.
        buttons[0].visible = true;
        EXPECT_EQ(ReadGradeButtons(RevisionFilePath(folder.path(), c.revise), buttons), c.present) << c.revise.toStdString();
        EXPECT_FALSE(buttons[0].visible) << "no stale button stays from before";
    }
    EXPECT_EQ(RevisionFilePath(u"/opt/p"_s, u"2022"_s), u"/opt/p/manager/2022.json"_s);
}

// Elementary and middle grades (tags 1 and 9) get two semesters, s1 and s2. High school grades (10
// and 16) get one, "전체" with id all, and the second button is hidden.
TEST(PatCurriculumTest, SemestersOfAGrade) {
    struct TCase {
        int tag;
        QString first;
        QString firstId;
        bool second;
    } const cases[] = {
        {1, u"1학기"_s, u"s1"_s, true},
        {9, u"1학기"_s, u"s1"_s, true},
        {10, u"전체"_s, u"all"_s, false},
        {16, u"전체"_s, u"all"_s, false},
    };
    for (const auto& c : cases) {
        const TSemesterButtons buttons = SemesterButtons(c.tag);
        EXPECT_EQ(buttons[0].caption, c.first) << c.tag;
        EXPECT_EQ(buttons[0].id, c.firstId) << c.tag;
        EXPECT_EQ(buttons[1].visible, c.second) << c.tag;
        if (c.second) {
            EXPECT_EQ(buttons[1].caption, u"2학기"_s);
            EXPECT_EQ(buttons[1].id, u"s2"_s);
        }
    }
}

TEST(PatCurriculumTest, ChoiceChangesOnlyOnANewValue) {
    TProgramFolder folder;
    // There is no m_list, so buttons 7–9 are hidden, and only buttons 10–11 of the high school
    // list are shown.
    folder.Write(u"2022"_s, "{" + Grades("e_list", 6, "초") + "," + Grades("h_list", 2, "고") + "}");
    TCurriculumChoice choice(folder.path());

    EXPECT_EQ(choice.ChooseRevision(u"2022"_s), TChoiceChange::Revision);
    EXPECT_TRUE(choice.hasGrades());
    // Choosing the same revision again is no change, and a revision alone chooses no grade.
    EXPECT_EQ(choice.ChooseRevision(u"2022"_s), TChoiceChange::None);
    EXPECT_TRUE(choice.grade().isEmpty());

    // A semester before any grade is taken but reloads nothing (the caller
    // looks at the grade).
    EXPECT_EQ(choice.ChooseSemester(1), TChoiceChange::Semester);
    EXPECT_EQ(choice.ChooseGrade(2), TChoiceChange::Grade);
    EXPECT_EQ(choice.grade(), u"e_list2"_s);
    EXPECT_EQ(choice.semester(), u"s1"_s) << "a new grade starts at its first semester";
    EXPECT_EQ(choice.ChooseGrade(2), TChoiceChange::None);
    EXPECT_EQ(choice.ChooseGrade(8), TChoiceChange::None) << "a hidden middle-school button";

    // Button 10 is the first high school grade, whose only semester is all.
    EXPECT_EQ(choice.ChooseGrade(10), TChoiceChange::Grade);
    EXPECT_EQ(choice.semester(), u"all"_s);
    EXPECT_EQ(choice.ChooseSemester(1), TChoiceChange::None) << "the hidden second semester";
    // Index 0 is already the chosen semester, so choosing it again is no change.
    EXPECT_EQ(choice.ChooseSemester(0), TChoiceChange::None);

    EXPECT_EQ(choice.ChooseGrade(1), TChoiceChange::Grade);
    EXPECT_EQ(choice.semester(), u"s1"_s);
    EXPECT_EQ(choice.ChooseSemester(1), TChoiceChange::Semester);
    EXPECT_EQ(choice.semester(), u"s2"_s);

    // A revision without a file keeps the grade chosen but offers none.
    EXPECT_EQ(choice.ChooseRevision(u"2015"_s), TChoiceChange::Revision);
    EXPECT_FALSE(choice.hasGrades());
    EXPECT_EQ(choice.grade(), u"e_list1"_s);
    EXPECT_EQ(choice.ChooseGrade(3), TChoiceChange::None);
}

// A new grade of a screen that keeps the semester: below the high school the
// semester chosen before stays when it is "s1" or "s2"; the others always
// start at the first.
TEST(PatCurriculumTest, ANewGradeKeepsTheSemesterWhereTheScreenSaysSo) {
    TProgramFolder folder;
    folder.Write(u"2015"_s, "{" + Grades("e_list", 6, "초") + "," + Grades("m_list", 3, "중") + "," +
                                Grades("h_list", 3, "고") + "}");
    // A grade tag, or -1/-2 for the first/second semester button; then the
    // semester each kind of screen has.
    struct TStep {
        int press;
        const char* first;
        const char* keep;
    } const steps[] = {
        {-2, "s2", "s2"}, // before any grade
        {7, "s1", "s2"},  {-2, "s2", "s2"}, {8, "s1", "s2"}, {1, "s1", "s2"},
        {10, "all", "all"}, {9, "s1", "s1"}, {-2, "s2", "s2"}, {11, "all", "all"}, {2, "s1", "s1"},
    };
    // One choice starts every new grade at its first semester; the other keeps the semester.
    TCurriculumChoice first(folder.path());
    TCurriculumChoice keep(folder.path(), TGradeSemester::KeepSemester);
    for (TCurriculumChoice* choice : {&first, &keep}) {
        ASSERT_EQ(choice->ChooseRevision(u"2015"_s), TChoiceChange::Revision);
    }
    int stepNo = 0;
    for (const TStep& step : steps) {
        SCOPED_TRACE(stepNo++);
        for (TCurriculumChoice* choice : {&first, &keep}) {
            // Each grade in the steps differs from the one before, so every press is a change.
            if (step.press > 0) {
                EXPECT_EQ(choice->ChooseGrade(step.press), TChoiceChange::Grade);
            } else {
                // -1 maps to semester index 0 and -2 to index 1. For example, s2 pressed before
                // any grade carries into grade 7 on the keeping screen. From all, grade 9 starts
                // at s1 on both, since all is neither s1 nor s2.
                choice->ChooseSemester(-step.press - 1);
            }
        }
        EXPECT_EQ(first.semester(), QString::fromLatin1(step.first));
        EXPECT_EQ(keep.semester(), QString::fromLatin1(step.keep));
    }
}
