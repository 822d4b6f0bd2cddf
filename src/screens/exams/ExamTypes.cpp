/*
 * Works out an exam's answer options after one answer type is removed or made the base, and which
 * answer-type menu items an icon allows. Each change starts from a copy of the exam's three
 * options. It edits that copy through a reference picked by type name and returns it, leaving the
 * exam unchanged.
 */
#include "screens/exams/ExamTypes.h"

using namespace Qt::StringLiterals;

namespace {

// The other types in the order they are searched when a type changes.
QStringList OthersOf(const QString& type) {
    if (type == "obj"_L1) {
        return {u"sbj"_s, u"des"_s};
    }
    if (type == "sbj"_L1) {
        return {u"obj"_s, u"des"_s};
    }
    return {u"obj"_s, u"sbj"_s};
}

// Any name other than obj or sbj lands on the des option.
QString& OptionOf(TExamTypeChange& change, const QString& type) {
    if (type == "obj"_L1) {
        return change.obj_option;
    }
    if (type == "sbj"_L1) {
        return change.sbj_option;
    }
    return change.des_option;
}

TExamTypeChange OptionsOf(const TExamInfo& exam) {
    return {exam.obj_option, exam.sbj_option, exam.des_option, QString()};
}

} // namespace

TExamTypeChange RemoveExamType(const TExamInfo& exam, const QString& type) {
    TExamTypeChange change = OptionsOf(exam);
    // Read before the overwrite below, which always leaves "N".
    const bool wasBase = OptionOf(change, type) == "D"_L1;
    OptionOf(change, type) = u"N"_s;
    change.del_exam_type = type;
    if (wasBase) {
        for (const QString& other : OthersOf(type)) {
            if (OptionOf(change, other) == "Y"_L1) {
                OptionOf(change, other) = u"D"_s;
                break;
            }
        }
    }
    return change;
}

TExamTypeChange MakeBaseExamType(const TExamInfo& exam, const QString& type) {
    TExamTypeChange change = OptionsOf(exam);
    OptionOf(change, type) = u"D"_s;
    for (const QString& other : OthersOf(type)) {
        if (OptionOf(change, other) == "D"_L1) {
            OptionOf(change, other) = u"Y"_s;
            break;
        }
    }
    return change;
}

TExamTypeMenuState ExamTypeMenuState(int imageIndex, bool localExam) {
    if (imageIndex < 0 || imageIndex > 8) {
        return {};
    }
    const int r = imageIndex % 3;
    // Example: index 4 gives r = 1, an sbj "Y" icon, so add is off, and remove and base are on
    // unless the exam is local.
    return {r == 2, r != 2 && !localExam, r == 1 && !localExam};
}

QString ExamTypeOfIndex(int imageIndex) {
    return imageIndex >= 0 && imageIndex <= 8 ? kExamAnswerKinds[imageIndex / 3] : QString();
}
