/*
 * Reads a revision file into sixteen grade buttons, gives each grade its semester buttons, and
 * keeps the chosen revision, grade and semester in TCurriculumChoice. Choosing a revision refills
 * m_grades. Choosing a grade reads its button from m_grades and rebuilds m_semesters. Choosing a
 * semester reads m_semesters, so no grade can be chosen until a revision with a readable file has
 * been chosen.
 */
#include "screens/common/Curriculum.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

QString RevisionFilePath(const QString& programFolder, const QString& reviseId) {
    return programFolder + u"/manager/"_s + reviseId + u".json"_s;
}

bool ReadGradeButtons(const QString& path, TGradeButtons& buttons) {
    // The buttons are cleared first. On any failure, and for places the lists do not fill, each
    // button is left hidden with no caption or id.
    buttons = {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) {
        return false;
    }
    const QJsonObject root = doc.object();
    struct TSchool {
        const char* list;
        int first;  // the first button (from 0)
        int places;
    };
    // Each school's list fills a fixed run of button indexes: e_list starts at 0 with 6 places,
    // m_list at 6 with 3, and h_list at 9 with 7. The third element of h_list therefore lands on
    // index 11, which is tagged 12.
    const TSchool schools[] = {{"e_list", 0, kFirstMiddleGrade - 1},
                               {"m_list", kFirstMiddleGrade - 1, kFirstHighGrade - kFirstMiddleGrade},
                               {"h_list", kFirstHighGrade - 1, kGradeButtonCount - kFirstHighGrade + 1}};
    for (const TSchool& school : schools) {
        const QJsonArray list = root.value(QLatin1String(school.list)).toArray();
        for (int i = 0; i < school.places && i < list.size(); ++i) {
            const QJsonObject grade = list.at(i).toObject();
            TChoiceButton& button = buttons[static_cast<size_t>(school.first + i)];
            button.caption = grade.value("grade_name"_L1).toString();
            const QJsonValue id = grade.value("grade_id"_L1);
            // A numeric id such as 3 becomes "3"; any other value is read as a string.
            button.id = id.isDouble() ? QString::number(id.toInteger()) : id.toString();
            button.visible = true;
        }
    }
    return true;
}

TSemesterButtons SemesterButtons(int gradeTag) {
    if (gradeTag >= kFirstHighGrade) {
        return {TChoiceButton{u"전체"_s, u"all"_s, true}, TChoiceButton{}};
    }
    return {TChoiceButton{u"1학기"_s, u"s1"_s, true}, TChoiceButton{u"2학기"_s, u"s2"_s, true}};
}

TChoiceChange TCurriculumChoice::ChooseRevision(const QString& reviseId) {
    if (reviseId == m_strSelectedRevise) {
        return TChoiceChange::None;
    }
    m_strSelectedRevise = reviseId;
    m_hasGrades = ReadGradeButtons(RevisionFilePath(m_programFolder, reviseId), m_grades);
    return TChoiceChange::Revision;
}

TChoiceChange TCurriculumChoice::ChooseGrade(int gradeTag) {
    if (gradeTag < 1 || gradeTag > kGradeButtonCount) {
        return TChoiceChange::None;
    }
    const TChoiceButton& button = m_grades[static_cast<size_t>(gradeTag - 1)];
    if (!button.visible || button.id == m_strSelectedGrade) {
        return TChoiceChange::None;
    }
    m_strSelectedGrade = button.id;
    m_gradeTag = gradeTag;
    m_semesters = SemesterButtons(gradeTag);
    // The semester is kept only when the screen asked for that, the new grade is below high
    // school, and the old semester is s1 or s2. Coming from a high grade's "all" falls back to s1.
    const bool keep =
        m_onGrade == TGradeSemester::KeepSemester && gradeTag < kFirstHighGrade &&
        (m_strSelectedSemester == m_semesters[0].id || m_strSelectedSemester == m_semesters[1].id);
    if (!keep) {
        m_strSelectedSemester = m_semesters[0].id;
    }
    return TChoiceChange::Grade;
}

TChoiceChange TCurriculumChoice::ChooseSemester(int index) {
    if (index < 0 || index > 1) {
        return TChoiceChange::None;
    }
    const TChoiceButton& button = m_semesters[static_cast<size_t>(index)];
    // For high grades the second semester button is hidden, so index 1 returns None.
    if (!button.visible || button.id == m_strSelectedSemester) {
        return TChoiceChange::None;
    }
    m_strSelectedSemester = button.id;
    return TChoiceChange::Semester;
}
