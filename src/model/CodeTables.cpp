/*
 * Maps the server's code strings and lecture numbers to positions in icon lists and to display
 * names, using the fixed tables declared in CodeTables.h. Most index helpers fall back to 0 for an
 * unknown code. DifficultyIndex passes -1 through, and LevelIndex returns -1 only for an empty
 * code.
 */
#include "model/CodeTables.h"

using namespace Qt::StringLiterals;

// The kind picks a block of three (obj 0, sbj 3, anything else 6) and the option an offset (Y +1,
// N +2, otherwise 0). For example, "sbj" with "N" gives 5, and "des" with "D" gives 6.
int AnswerKindIndex(const QString& kind, const QString& option) {
    int base = 6;
    if (kind == "obj"_L1) {
        base = 0;
    } else if (kind == "sbj"_L1) {
        base = 3;
    }
    if (option == "Y"_L1) {
        return base + 1;
    }
    if (option == "N"_L1) {
        return base + 2;
    }
    return base;
}

// indexOf yields -1 for a code outside d1 to d4, and that -1 is returned unchanged.
int DifficultyIndex(const QString& code) { return static_cast<int>(Codes::Difficulties.indexOf(code)); }

int LectureKindIndex(const QString& kind, qint32 lectureKey) {
    int index = 0;
    if (kind == "base"_L1) {
        index = 0;
    } else if (kind == "detail"_L1) {
        index = 1;
    } else if (kind == "summary"_L1 || kind == "hint"_L1) {
        index = 2;
    } else {
        return 0;
    }
    // A key below 1 moves the index into the second block of three: "detail" gives 4 with key 0
    // and 1 with key 7.
    return lectureKey >= 1 ? index : index + 3;
}

// Level 11 gives 0, any level up to 10 gives 2, and anything else above 10, such as 12, gives 1.
int LectureLevelIndex(int level) {
    if (level == kLectureLevelBase) {
        return 0;
    }
    if (level <= kLectureLevelThird) {
        return 2;
    }
    return 1;
}

int LectureTypeIndex(const QString& type) {
    if (type == "c-ryx"_L1 || type == "e-ryx"_L1) {
        return 1;
    }
    if (type == "c-img"_L1 || type == "e-img"_L1) {
        return 2;
    }
    return 0;
}

int LevelIndex(const QString& code) {
    if (code.isEmpty()) {
        return -1;
    }
    const qsizetype index = Codes::ExamSetLevels.indexOf(code);
    // An empty code gives -1, but an unknown non-empty code such as "zz" gives 0, the position of
    // "hh".
    return index < 0 ? 0 : static_cast<int>(index);
}

int PatTypeIndex(const QString& code) {
    const qsizetype index = Codes::PatternTypes.indexOf(code);
    return index < 0 ? 0 : static_cast<int>(index);
}

int StatusIndex(const QString& code) {
    const qsizetype index = Codes::Statuses.indexOf(code);
    return index < 0 ? 0 : static_cast<int>(index);
}

// Keys of 0 or below count as empty; the result is an int, 1 or 0.
int IsEmptyKey(qint32 key) { return key <= 0 ? 1 : 0; }

QString LectureKindCode(const QString& contentType, int level) {
    const bool exam = contentType == "exam"_L1;
    if (!exam && contentType != "concept"_L1) {
        return {};
    }
    switch (level) {
    case kLectureLevelBase:
        return u"lecdef"_s;
    case kLectureLevelDetail:
        return u"lecdet"_s;
    case kLectureLevelThird:
        return exam ? u"lechint"_s : u"lecsum"_s;
    default:
        return {};
    }
}

QString ExamAnswerKind(const QString& contentType, const QString& objOption, const QString& sbjOption,
                       const QString& desOption) {
    // Only the sbj and des options decide the result; an exam marked D in neither is "obj".
    Q_UNUSED(objOption);
    if (contentType != "exam"_L1) {
        return {};
    }
    if (sbjOption == "D"_L1) {
        return u"sbj"_s;
    }
    if (desOption == "D"_L1) {
        return u"des"_s;
    }
    return u"obj"_s;
}

QString GradeName(const QString& gradeCode) {
    const qsizetype index = Codes::GradeCodes.indexOf(gradeCode);
    // GradeCodes and GradeNames share positions, so "m2" at index 7 gives the eighth name. An
    // unknown code gives an empty string.
    return index < 0 ? QString() : Labels::GradeNames.at(index);
}

QString SchoolLevelName(const QString& code) {
    if (code == "elem"_L1) {
        return u"초등부"_s;
    }
    if (code == "mid"_L1) {
        return u"중등부"_s;
    }
    if (code == "high"_L1) {
        return u"고등부"_s;
    }
    return {};
}
