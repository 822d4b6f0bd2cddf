/*
 * Rules behind the exam info dialog, kept free of its widgets. Subjective answer text is split
 * into display lines. Objective answer text is converted to and from a set of choices. The save
 * body is built and a saved edit is applied to the record, with "-" for any panel left unpressed.
 * The button tables for the panels are supplied here. The answer editor path runs FindBrowser, a
 * temporary profile, SbjAnswerEditorUrl, BrowserArguments and a blocking run; EditSbjAnswer then
 * reads the saved answer back from the server.
 */
#include "screens/exams/ExamInfoRules.h"

#include "model/CodeTables.h"
#include "model/JsonRead.h"
#include "net/Params.h"
#include "platform/Settings.h"
#include "tools/ToolChannel.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr char kEditorPath[] =
    "/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/sbjAnswerSavingEditor.page";

// Both parse errors and valid JSON whose top level is not an object, such as an array, give
// nullopt.
std::optional<QJsonObject> ReadObject(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

QString Text(const QJsonValue& value) {
    // Numbers are answers too ("v": 12).
    if (value.isDouble()) {
        // Up to 15 significant digits, so 12 reads "12" and 2.5 reads "2.5"; null, booleans and
        // missing values fall through to toString and give empty text.
        return QString::number(value.toDouble(), 'g', 15);
    }
    return value.toString();
}

QStringList ListFormLines(const QJsonObject& object) {
    QStringList lines;
    // A missing "list" gives no lines, while a non-object element still adds one empty line
    // because h, v and t all come out empty.
    for (const QJsonValue element : object.value("list"_L1).toArray()) {
        const QJsonObject item = element.toObject();
        const QString h = Text(item.value("h"_L1));
        const QString v = Text(item.value("v"_L1));
        const QString t = Text(item.value("t"_L1));
        // For example, h "x", v 3 and t "cm" give "x 3cm".
        lines << (h.isEmpty() ? v + t : h + u' ' + v + t);
    }
    return lines;
}

QStringList SubExamFormLines(const QJsonObject& object) {
    static const QStringList listTypes = {u"s-sbj"_s, u"s-form"_s};
    static const QStringList singleTypes = {u"s-sel"_s, u"s-obj"_s, u"s-ord"_s, u"s-mat"_s};
    QStringList lines;
    for (const QJsonValue subExam : object.value("subExamList"_L1).toArray()) {
        for (const QJsonValue input : subExam.toObject().value("answerInputList"_L1).toArray()) {
            const QJsonObject answer = input.toObject();
            const QString type = answer.value("answerType"_L1).toString();
            if (listTypes.contains(type)) {
                // Elements of answerList that are not strings are skipped; numeric "answer" values
                // of the single types still show through Text.
                for (const QJsonValue line : answer.value("answerList"_L1).toArray()) {
                    if (line.isString()) {
                        lines << line.toString();
                    }
                }
            } else if (singleTypes.contains(type)) {
                lines << Text(answer.value("answer"_L1));
            }
        }
    }
    return lines;
}

} // namespace

QStringList SbjAnswerLines(const QString& sbjAnswer) {
    if (sbjAnswer.isEmpty() || sbjAnswer == "-"_L1) {
        return {};
    }
    // The backquote form is tested first, and if it cannot be read the original text with its
    // backquotes is returned rather than the replaced one.
    if (sbjAnswer.contains("`list`"_L1)) {
        QString text = sbjAnswer;
        text.replace(u'`', u'"');
        if (const std::optional<QJsonObject> object = ReadObject(text)) {
            return ListFormLines(*object);
        }
        return {sbjAnswer};
    }
    // The match needs the brace directly before the key with no space; an unreadable object falls
    // through to the single-line return.
    if (sbjAnswer.contains(R"({"subNoBase")"_L1)) {
        if (const std::optional<QJsonObject> object = ReadObject(sbjAnswer)) {
            return SubExamFormLines(*object);
        }
    }
    return {sbjAnswer};
}

QList<int> ObjAnswerChoices(const QString& objAnswer) {
    QList<int> choices;
    for (const QString& piece : objAnswer.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        // Spaces around pieces are tolerated; "-", out-of-range numbers and repeats are dropped,
        // so "4, 2,2,9" gives [2, 4].
        const int choice = piece.trimmed().toInt(&ok);
        if (ok && choice >= 1 && choice <= 5 && !choices.contains(choice)) {
            choices << choice;
        }
    }
    std::sort(choices.begin(), choices.end());
    return choices;
}

QString ObjAnswerText(const QList<int>& choices) {
    // The caller's order does not matter: [4, 2] gives "2,4".
    QList<int> sorted = choices;
    std::sort(sorted.begin(), sorted.end());
    QStringList pieces;
    for (const int choice : sorted) {
        pieces << QString::number(choice);
    }
    return pieces.join(u',');
}

namespace {

QString OrNone(const QString& value) {
    return value.isEmpty() ? u"-"_s : value;
}

} // namespace

TOrderedJson EditExamBody(qint32 makeUserKey, qint32 examKey, const TExamInfoEdit& edit) {
    TOrderedJson parts = TOrderedJson::Array();
    for (const QString& part : edit.parts) {
        // Each pressed tag becomes its own {"part_id": tag} object in the order given.
        parts.Append(TOrderedJson::Object({{u"part_id"_s, part}}));
    }
    return TOrderedJson::Object({
        {u"make_user_key"_s, makeUserKey},
        {u"exam_key"_s, examKey},
        {u"exam_name"_s, edit.exam_name},
        {u"difficulty"_s, edit.difficulty},
        {u"obj_answer"_s, edit.obj_answer},
        {u"sbj_answer"_s, edit.sbj_answer},
        {u"activity_id"_s, OrNone(edit.activity_id)},
        {u"content_id"_s, OrNone(edit.content_id)},
        {u"exam_level"_s, OrNone(edit.exam_level)},
        {u"part_list"_s, std::move(parts)},
    });
}

void ApplyExamInfoEdit(TExamInfo& exam, const TExamInfoEdit& edit) {
    exam.exam_name = edit.exam_name;
    exam.difficulty = edit.difficulty;
    exam.obj_answer = edit.obj_answer;
    exam.sbj_answer = edit.sbj_answer;
    exam.activity_id = OrNone(edit.activity_id);
    exam.content_id = OrNone(edit.content_id);
    // The panel values are stored as "-" when empty, matching what EditExamBody sent; the parts
    // are not written into the record.
    exam.exam_level = OrNone(edit.exam_level);
}

QString SbjAnswerEditorUrl(const QString& serverUrl, qint32 examKey, const QString& stageId) {
    // The stage goes into the query encoded: it is data, not address.
    return u"%1%2?pExamKey=%3&pStageId=%4"_s.arg(serverUrl, QString::fromLatin1(kEditorPath),
                                                 QString::number(examKey),
                                                 QString::fromLatin1(QUrl::toPercentEncoding(stageId)));
}

QStringList BrowserArguments(const QString& programPath, const QString& profileFolder, const QString& url) {
    // Only the lowercased file name is matched, so "Chromium-Browser" counts as "chrom", while a
    // directory named firefox does not count.
    const QString name = QFileInfo(programPath).fileName().toLower();
    if (name.contains("chrom"_L1)) {
        return {u"--user-data-dir="_s + profileFolder, u"--no-first-run"_s, u"--no-default-browser-check"_s,
                u"--new-window"_s, url};
    }
    if (name.contains("firefox"_L1)) {
        return {u"-no-remote"_s, u"-profile"_s, profileFolder, u"-new-window"_s, url};
    }
    return {url};
}

QString FindBrowser(const QStringList& programs) {
    for (const QString& program : programs) {
        if (program.isEmpty()) {
            continue;
        }
        // An absolute path that is not an executable file moves on to the next entry and is not
        // looked up in PATH.
        if (QFileInfo(program).isAbsolute()) {
            const QFileInfo file(program);
            if (file.isFile() && file.isExecutable()) {
                return file.absoluteFilePath();
            }
            continue;
        }
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

const TCaptionValues& ActivityAreaButtons() {
    // Built once on first use; the reference stays valid for the program's lifetime.
    static const TCaptionValues areas = {{QStringLiteral("계산력"), QStringLiteral("gyesan")},
                                         {QStringLiteral("이해력"), QStringLiteral("ihe")},
                                         {QStringLiteral("추론력"), QStringLiteral("chulon")},
                                         {QStringLiteral("문제해결력"), QStringLiteral("munje")}};
    return areas;
}

TCaptionValues ContentAreaButtons(const QString& stageId) {
    TCaptionValues areas;
    // Only the exact text "elem" selects the elementary table, and a new list is built on each
    // call.
    const auto& table = stageId == QLatin1String("elem") ? Labels::ElementaryContentAreas : Labels::MiddleContentAreas;
    for (const auto& area : table) {
        areas.emplace_back(QString::fromUtf8(area.label), QString::fromLatin1(area.code));
    }
    return areas;
}

TCaptionValues GradeButtons() {
    TCaptionValues grades;
    for (int i = 1; i <= 7; ++i) {
        // For example, caption "3" has value "Q3".
        grades.emplace_back(QString::number(i), QStringLiteral("Q%1").arg(i));
    }
    return grades;
}

const TCaptionValues& ExamPartButtons() {
    static const TCaptionValues parts = [] {
        const char* captions[] = {"교과서",          "수능 기출",       "평가원 모의고사 기출", "교육청 모의고사 기출",
                                  "학교 기출",       "서술형 기출",     "경시대회 기출",        "KMO 기출",
                                  "경시대비 문제",   "초등사고력 문제", "스팀형 문제",          "창의융합형 문제",
                                  "시중교재 문제",   "수리논술 문제"};
        TCaptionValues list;
        int number = 0;
        for (const char* caption : captions) {
            // The prefix increment makes the first caption "F1" and the fourteenth "F14".
            list.emplace_back(QString::fromUtf8(caption), QStringLiteral("F%1").arg(++number));
        }
        return list;
    }();
    return parts;
}

QString RunAnswerEditor(const TSettings& settings, qint32 examKey, const QString& stageId) {
    const QString browser = FindBrowser(settings.browserPrograms);
    if (browser.isEmpty()) {
        return QStringLiteral("답안 입력기를 열 웹 브라우저를 찾지 못했습니다.\r\n"
                              "설정 파일의 browser/programs 에 브라우저 프로그램(예: chromium, firefox)을 지정하세요.");
    }
    // The folder name gets a random suffix, and the folder is removed when profile goes out of
    // scope, after the browser has ended or the wait has run out.
    QTemporaryDir profile(QDir::tempPath() + QStringLiteral("/numira-browser-XXXXXX"));
    if (!profile.isValid()) {
        return QStringLiteral("웹 브라우저용 임시 폴더를 만들지 못했습니다.");
    }
    const QString url = SbjAnswerEditorUrl(settings.serverUrl, examKey, stageId);
    QString error;
    const bool ended = RunProgramAndWait(browser, BrowserArguments(browser, profile.path(), url),
                                         std::chrono::seconds(settings.toolWaitLimitSeconds), &error);
    // A run that did not end but left no error text is not reported and counts as having run.
    if (!ended && !error.isEmpty()) {
        return QStringLiteral("웹 브라우저를 시작하지 못했습니다: %1").arg(error);
    }
    return {};
}

std::optional<QString> EditSbjAnswer(TSession& session, QWidget& dialog, qint32 examKey, const QString& stageId) {
    // The run blocks until the browser ends, and the dialog is re-enabled before any message is
    // shown.
    dialog.setEnabled(false);
    const QString problem = RunAnswerEditor(session.settings, examKey, stageId);
    dialog.setEnabled(true);
    if (!problem.isEmpty()) {
        session.prompter.Inform(problem);
        return std::nullopt;
    }
    TPostResult result;
    session.api.PostRequest(
        session.api.Url(u"/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/getExamSbjAnswer.json"_s),
        AddIntParam(u"pExamKey"_s, examKey, QString()), u"form"_s, result, true);
    // A failed read is shown through ShowRefusal with the bad-reply text as a fallback, and no
    // answer is returned.
    if (!result.ret) {
        ShowRefusal(session.prompter, result, QString::fromUtf8(kBadReplyText));
        return std::nullopt;
    }
    return JsonText(result.value(), "sbj_answer");
}
