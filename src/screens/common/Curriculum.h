#pragma once

#include <QString>

#include <array>

// The curriculum choice above the unit trees of the pattern screens: a
// revision, a grade of that revision and a semester. The grades of a
// revision come from its file "<program folder>/manager/<revision id>.json",
// whose arrays "e_list", "m_list" and "h_list" (elementary, middle and high
// school) give each grade's caption ("grade_name") and id ("grade_id").

inline constexpr int kGradeButtonCount = 16;
// The grade places of each school: buttons 1-6, 7-9 and 10-16.
inline constexpr int kFirstMiddleGrade = 7;
inline constexpr int kFirstHighGrade = 10;

inline constexpr char kNoGradeInfoText[] = "해당 개정년도의 학년정보가 없습니다.";

// The revisions offered, in button order.
inline const std::array<QString, 2> kRevisionIds = {QStringLiteral("2022"), QStringLiteral("2015")};

struct TChoiceButton {
    QString caption;
    QString id;
    bool visible = false;
};

using TGradeButtons = std::array<TChoiceButton, kGradeButtonCount>;
using TSemesterButtons = std::array<TChoiceButton, 2>;

// The revision file of a revision id below the program folder.
QString RevisionFilePath(const QString& programFolder, const QString& reviseId);

// The grade buttons a revision file gives (button i of the array is tagged
// i + 1); buttons past the end of their school's list are hidden, as are
// the elements past the school's places. False when the file is missing or
// is not a JSON object.
bool ReadGradeButtons(const QString& path, TGradeButtons& buttons);

// The semester buttons of a grade button: below the high school "1학기"
// (s1) and "2학기" (s2); from it one button "전체" (all).
TSemesterButtons SemesterButtons(int gradeTag);

// The semester a new grade starts with: its first one, or, below the high
// school, the semester chosen before when that was "s1" or "s2".
enum class TGradeSemester {
    First,
    KeepSemester,
};

// What a press on one of the choice buttons changed.
enum class TChoiceChange {
    None,     // the button was the current one already
    Revision, // a new revision: its grades are read (grade and semester stay)
    Grade,    // a new grade: the semesters are set up (see TGradeSemester)
    Semester, // a new semester
};

// The current revision, grade and semester, and the buttons that show them.
class TCurriculumChoice {
public:
    explicit TCurriculumChoice(QString programFolder, TGradeSemester onGrade = TGradeSemester::First)
        : m_programFolder(std::move(programFolder)), m_onGrade(onGrade) {}

    TChoiceChange ChooseRevision(const QString& reviseId);
    // gradeTag: 1 ... 16. A hidden button does nothing.
    TChoiceChange ChooseGrade(int gradeTag);
    // index: 0 or 1. A hidden button does nothing.
    TChoiceChange ChooseSemester(int index);

    const QString& revise() const { return m_strSelectedRevise; }
    const QString& grade() const { return m_strSelectedGrade; }
    const QString& semester() const { return m_strSelectedSemester; }
    int gradeTag() const { return m_gradeTag; }

    // False when the current revision has no file: the grade and semester
    // panels hide.
    bool hasGrades() const { return m_hasGrades; }
    const TGradeButtons& grades() const { return m_grades; }
    const TSemesterButtons& semesters() const { return m_semesters; }

private:
    QString m_programFolder;
    TGradeSemester m_onGrade;
    QString m_strSelectedRevise;
    QString m_strSelectedGrade;
    QString m_strSelectedSemester;
    int m_gradeTag = 0;
    bool m_hasGrades = false;
    TGradeButtons m_grades;
    TSemesterButtons m_semesters = SemesterButtons(1);
};
