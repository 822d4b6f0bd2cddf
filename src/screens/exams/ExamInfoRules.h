#pragma once

#include "model/OrderedJson.h"
#include "model/Records.h"
#include "net/Session.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <utility>
#include <vector>

struct TSettings;

// The rules behind the exam info dialog, apart from its widgets.

// The lines a subjective answer shows, one per answer:
// - a text holding "`list`" is read, backquotes turned into double quotes, as
//   an object whose "list" elements give "h v t" (or "v t" without a space
//   when "h" is empty);
// - otherwise a text holding {"subNoBase" is read as an object whose
//   "subExamList" elements hold "answerInputList"s: the strings of
//   "answerList" for "s-sbj"/"s-form", the "answer" for "s-sel", "s-obj",
//   "s-ord" and "s-mat", nothing for other types;
// - any other text is one line; an empty text or "-" none.
// A structured text that cannot be read is shown as it is, on one line.
QStringList SbjAnswerLines(const QString& sbjAnswer);

// The choices (1 ... 5) of an objective answer such as "2,4"; "-", empty
// text and anything that is not a choice give none.
QList<int> ObjAnswerChoices(const QString& objAnswer);
// The chosen numbers in ascending order joined with ","; empty for none.
QString ObjAnswerText(const QList<int>& choices);

// What the dialog saves: the values as the user left them.
struct TExamInfoEdit {
    QString exam_name;
    QString difficulty;
    QString obj_answer;
    QString sbj_answer;
    // Empty when no button of the panel is pressed.
    QString activity_id;
    QString content_id;
    QString exam_level;
    // The pressed tags ("F1" ... "F14") in the panel's order.
    QStringList parts;
};

// The body of editExam.json: the members in the order the server reads
// them; a panel without a pressed button sends "-".
TOrderedJson EditExamBody(qint32 makeUserKey, qint32 examKey, const TExamInfoEdit& edit);

// After a successful save: name, difficulty, both answers and the three
// panel values go into the record (a value without a pressed button as "-").
void ApplyExamInfoEdit(TExamInfo& exam, const TExamInfoEdit& edit);

// The address of the answer editor page for an exam.
QString SbjAnswerEditorUrl(const QString& serverUrl, qint32 examKey, const QString& stageId);

// The arguments a browser is started with for one page. Chromium and Firefox
// get a throwaway profile folder of their own: given the user's profile they
// would hand the page to a browser already running and end at once, and the
// dialog waits for the browser to end before it reads the answer back.
QStringList BrowserArguments(const QString& programPath, const QString& profileFolder, const QString& url);

// The first of the programs that can be started: an absolute path that is an
// executable file, or a name found in PATH. Empty when none is.
QString FindBrowser(const QStringList& programs);

// The captions and codes of the info dialogs' button panels, in panel order.
using TCaptionValues = std::vector<std::pair<QString, QString>>;
// Behaviour areas: 계산력 "gyesan" ... 문제해결력 "munje".
const TCaptionValues& ActivityAreaButtons();
// Content areas of a school stage: the elementary set for "elem", the
// middle and high school set for the others.
TCaptionValues ContentAreaButtons(const QString& stageId);
// Grades "1" ... "7": "Q1" ... "Q7".
TCaptionValues GradeButtons();
// Sources: 교과서 "F1" ... 수리논술 문제 "F14".
const TCaptionValues& ExamPartButtons();

// Opens the answer editor page of an exam in the first browser of the
// settings and waits until the browser ends. Empty when it ran; otherwise the
// text to show the user (no browser, no profile folder, no start).
QString RunAnswerEditor(const TSettings& settings, qint32 examKey, const QString& stageId);

// "수식입력기" of the info dialogs: the answer editor runs (the dialog
// disabled meanwhile), then the exam's short answer is read from the server,
// whatever the browser did. The answer on the server, or none when the
// editor could not run or the answer could not be read (the user has been
// told).
std::optional<QString> EditSbjAnswer(TSession& session, QWidget& dialog, qint32 examKey, const QString& stageId);
