#pragma once

// The answer types of an exam: what the answer-type menu of a card offers
// and the options it sends.

#include "model/Records.h"
#include "screens/common/ContentFiles.h"

#include <QString>

// The three answer options of an exam as sent to editExamType.json.
struct TExamTypeChange {
    QString obj_option;
    QString sbj_option;
    QString des_option;
    // The type removed ("obj", "sbj", "des"), or empty.
    QString del_exam_type;

    bool operator==(const TExamTypeChange&) const = default;
};

// Removes a type: it becomes "N"; when it was the base type, the first other
// type marked "Y" becomes the base (for obj: sbj then des; for sbj: obj then
// des; for des: obj then sbj).
TExamTypeChange RemoveExamType(const TExamInfo& exam, const QString& type);
// Makes a type the base: it becomes "D" and the former base (searched in the
// same order) becomes "Y".
TExamTypeChange MakeBaseExamType(const TExamInfo& exam, const QString& type);

// Which items of the answer-type menu are enabled for an icon's picture
// index (0, 3, 6 for obj, sbj, des plus 0 "D", 1 "Y", 2 "N"). The removal
// and the base change are sent by key to the server, which does not know a
// local exam's key: a local exam's card shows them disabled.
struct TExamTypeMenuState {
    bool add = false;
    bool remove = false;
    bool base = false;

    bool operator==(const TExamTypeMenuState&) const = default;
};
TExamTypeMenuState ExamTypeMenuState(int imageIndex, bool localExam);
// The type an icon's picture index stands for ("obj", "sbj", "des").
QString ExamTypeOfIndex(int imageIndex);
