/*
 * Declares the server's fixed code vocabularies, the label tables shown beside them, the lecture
 * level numbers and the helpers that turn codes into icon positions and names. The positions in
 * these lists carry meaning: the index helpers and the parallel tables depend on the order exactly
 * as written.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <array>

// What a transfer dialog moves.
enum class TFileType { alLecture, alExam, alExamText, alFile, alConcept, alPreview, alExamImage };

// The order mp4, RYX, image matches the 0, 1, 2 that LectureTypeIndex returns for the mp4, ryx and
// img type codes.
enum class TLectureType { alMP4, alRYX, alImage };

// The nine ids follow GradeCodes in order, e1 to m3.
enum class TGradeId { e1, e2, e3, e4, e5, e6, m1, m2, m3 };

// The server's code vocabularies, in their fixed order.
namespace Codes {
// The order obj, sbj, des matches AnswerKindIndex's blocks 0, 3 and 6.
inline const QStringList AnswerKinds = {"obj", "sbj", "des"};
// The order D, Y, N matches the offsets 0, 1 and 2 that AnswerKindIndex adds.
inline const QStringList AnswerOptions = {"D", "Y", "N"};
// DifficultyIndex returns a position in this list, 0 to 3, or -1.
inline const QStringList Difficulties = {"d1", "d2", "d3", "d4"};
inline const QStringList PreviewImageKinds = {"zoom", "card"};
inline const QStringList ExamDocumentParts = {"exam", "answer", "explain", "objective"};
// PatTypeIndex maps an unknown code to position 0, "base".
inline const QStringList PatternTypes = {"base", "app", "adv", "other"};
inline const QStringList ReportKinds = {"lecerr", "exerr",  "anserr", "typerr", "unierr",
                                        "paterr", "diferr", "duerr",  "corerr", "etcerr"};
// Codes come in c- and e- pairs, and LectureTypeIndex treats both prefixes alike.
inline const QStringList LectureTypes = {"c-mp4", "e-mp4", "c-ryx", "e-ryx", "c-img", "e-img"};
// LevelIndex maps an unknown non-empty code to position 0, "hh".
inline const QStringList ExamSetLevels = {"hh", "hl", "mh", "mm", "ml", "lh", "ll"};
// StatusIndex maps an unknown code to position 0, "active".
inline const QStringList Statuses = {"active", "create", "complete", "inactive"};
inline const QStringList ReportStatuses = {"writed", "inprocess", "hold", "sendback", "complete"};
inline const QStringList SchoolLevels = {"elem", "mid", "high"};
// This list runs parallel to GradeNames and TGradeId, so index i names the same grade in each;
// adding to one list alone shifts the results of GradeName.
inline const QStringList GradeCodes = {"e1", "e2", "e3", "e4", "e5", "e6", "m1", "m2", "m3"};
} // namespace Codes

// Fixed label tables.
namespace Labels {
inline const QStringList GradeNames = {"초1", "초2", "초3", "초4", "초5", "초6", "중1", "중2", "중3"};
inline const QStringList AbilityAreas = {"계산력", "이해력", "추론력", "문제해결력"};

struct TLabelCode {
    const char* label;
    const char* code;
};
// Some codes appear in both tables, with a different label for "hwaglyul", so turning a code back
// into a label requires knowing which table applies.
inline constexpr std::array<TLabelCode, 5> ElementaryContentAreas = {{{"수와 연산", "yonsan"},
                                                                      {"자료와 가능성", "hwaglyul"},
                                                                      {"도형", "dohyung"},
                                                                      {"규칙성", "gyuchig"},
                                                                      {"측정", "cheugjeong"}}};
inline constexpr std::array<TLabelCode, 5> MiddleContentAreas = {{{"수와 연산", "yonsan"},
                                                                  {"확률과 통계", "hwaglyul"},
                                                                  {"기하", "giha"},
                                                                  {"문자와 식", "munja"},
                                                                  {"함수", "hamsu"}}};
} // namespace Labels

// Lecture levels: the basic, detailed and third lecture of an item.
inline constexpr int kLectureLevelBase = 11;
// The detail level, 12, is the highest number, and LectureLevelIndex maps it to position 1.
inline constexpr int kLectureLevelDetail = 12;
// The third level, 10, sits below the base level of 11, and LectureLevelIndex maps every level up
// to 10 to position 2.
inline constexpr int kLectureLevelThird = 10;

// Positions in the icon lists.
int AnswerKindIndex(const QString& kind, const QString& option);
int DifficultyIndex(const QString& code);
int LectureKindIndex(const QString& kind, qint32 lectureKey);
int LectureLevelIndex(int level);
int LectureTypeIndex(const QString& type);
int LevelIndex(const QString& code);
int PatTypeIndex(const QString& code);
int StatusIndex(const QString& code);
// This returns an int, 1 for a key of 0 or below and 0 otherwise, rather than a bool.
int IsEmptyKey(qint32 key);

// "lecdef", "lecdet", "lechint" (exam) or "lecsum" (concept) for a level.
QString LectureKindCode(const QString& contentType, int level);
// "sbj", "des" or "obj" for an exam; empty for any other content type.
QString ExamAnswerKind(const QString& contentType, const QString& objOption, const QString& sbjOption,
                       const QString& desOption);
QString GradeName(const QString& gradeCode);
QString SchoolLevelName(const QString& code);
