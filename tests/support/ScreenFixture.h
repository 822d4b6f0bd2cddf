#pragma once

// What a screen needs in a test: the stand-in server with its demo data, a
// session pointing at it, the program's icon lists, a recording prompter and
// a shell that records what the screen asked of the main window.

#include "ApiCalls.h"
#include "DevServerHarness.h"
#include "RecordingPrompter.h"
#include "screens/common/ScreenFrame.h"

#include <QTest>

using namespace Qt::StringLiterals;

#include <deque>
#include <functional>
#include <vector>

// The main window's part in a screen test: records the operations called and
// answers the folder dialog from a script.
class TFakeShell : public TShellBase {
public:
    std::unique_ptr<TCategoryInfo> ShowFormAddCateg(const TCategoryInfo& data, const QString& params, QPoint,
                                                    const QString& parentPath, const QString& url,
                                                    const QString& categType) override {
        calls << u"ShowFormAddCateg %1 %2 %3 %4"_s.arg(data.cl_key).arg(parentPath, url.section('/', -1), categType);
        Q_UNUSED(params);
        if (addCategAnswers.empty()) {
            return nullptr;
        }
        auto answer = std::move(addCategAnswers.front());
        addCategAnswers.pop_front();
        return answer ? answer(data) : nullptr;
    }
    QString ExecuteVediRuvar(const TExamInfo* exam) override {
        calls << u"ExecuteVediRuvar %1"_s.arg(exam ? exam->exam_key : 0);
        return {};
    }
    void ShowFormContentsPreview(const TExamInfo& exam, const QString& examType, QPoint) override {
        calls << u"ShowFormContentsPreview %1 %2"_s.arg(exam.exam_key).arg(examType);
    }
    void ShowFormExamTextPreview(const TExamTextInfo& passage, QPoint) override {
        calls << u"ShowFormExamTextPreview %1"_s.arg(passage.examtext_key);
    }
    void ShowFormConceptPreview(const TConceptInfo& concept_, QPoint) override {
        calls << u"ShowFormConceptPreview %1"_s.arg(concept_.concept_key);
    }
    QString ExecuteDadedozOzezo(const TConceptInfo* concept_) override {
        calls << u"ExecuteDadedozOzezo %1"_s.arg(concept_ ? concept_->concept_key : 0);
        return conceptEditor ? conceptEditor(concept_) : QString();
    }
    int ShowFormExamInfo(TExamInfo& exam, QPoint) override {
        calls << u"ShowFormExamInfo %1"_s.arg(exam.exam_key);
        return examInfoResult;
    }

    void ShowFormLinkExamInfo(TLinkExamInfo& linkExam, QPoint pt) override {
        calls << u"ShowFormLinkExamInfo %1"_s.arg(linkExam.linkexam_key);
        lastPoint = pt;
    }
    void ShowFormExamPreview(qint32 examKey, qint32 examtextKey, QPoint pt, const QString& examType,
                             const QString& difficulty, const QString& contentType, const QString& examName) override {
        calls << u"ShowFormExamPreview %1 %2 %3 %4 %5 %6"_s.arg(examKey).arg(examtextKey).arg(examType, difficulty,
                                                                                             contentType, examName);
        lastPoint = pt;
    }
    void OpenFolder(const QString& path) override { calls << u"OpenFolder %1"_s.arg(path); }
    QString ShowFormAddNewLecture(TLectureOwner item, const QString& contentType, QPoint, int level) override {
        calls << u"ShowFormAddNewLecture %1 %2 %3"_s.arg(OwnerKey(item)).arg(contentType).arg(level);
        return addLectureResult;
    }
    QString ShowFormSelectLecture(TLectureOwner item, const QString& contentType, int level) override {
        calls << u"ShowFormSelectLecture %1 %2 %3"_s.arg(OwnerKey(item)).arg(contentType).arg(level);
        if (selectLecture) {
            selectLecture(item, level);
        }
        return {};
    }
    static qint32 OwnerKey(const TLectureOwner& item) {
        if (const auto* exam = std::get_if<TExamInfo*>(&item)) {
            return *exam ? (*exam)->exam_key : 0;
        }
        const auto* concept_ = std::get_if<TConceptInfo*>(&item);
        return *concept_ ? (*concept_)->concept_key : 0;
    }
    bool ShowFormCsInfo(const TCsInfo& report) override {
        calls << u"ShowFormCsInfo %1"_s.arg(report.cs_key);
        return csInfoResult;
    }
    qint32 ShowFormSelectedPat() override {
        calls << u"ShowFormSelectedPat"_s;
        return selectedPat;
    }

    int GetLectureInfoAfterPlay(qint32 lectureKey, qint32 contentKey, const QString& lectureLevel,
                                const QString& contentType) override {
        calls << u"GetLectureInfoAfterPlay %1 %2 %3 %4"_s.arg(lectureKey).arg(contentKey).arg(lectureLevel,
                                                                                              contentType);
        return playLecture ? playLecture(lectureKey, contentKey, lectureLevel, contentType) : 1;
    }

    // Plays the lecture the screen asked for, when a test wants it played.
    std::function<int(qint32, qint32, const QString&, const QString&)> playLecture;
    // Each answer makes the dialog's result from the record it was given;
    // an empty function stands for Cancel.
    std::deque<std::function<std::unique_ptr<TCategoryInfo>(const TCategoryInfo&)>> addCategAnswers;
    int examInfoResult = 0;
    // Whether the report dialog closes with OK.
    bool csInfoResult = false;
    // What the add-lecture dialog returns; what the selection dialog does.
    QString addLectureResult;
    std::function<void(TLectureOwner, int)> selectLecture;
    // The pattern chosen in the pattern dialog (0: cancelled).
    qint32 selectedPat = 0;
    // What the concept editor does and answers (none: it answers nothing).
    std::function<QString(const TConceptInfo*)> conceptEditor;
    // Where the last dialog was asked to open.
    QPoint lastPoint;
    QStringList calls;
    QStringList unavailable;

protected:
    void Unavailable(const char* operation) override { unavailable << QString::fromLatin1(operation); }
};

class TScreenFixture {
public:
    TScreenFixture() : api(harness), session{settings, user, layout, prompter, client} {
        user.school_key = 1;
        user.user_key = 12;
        icons.Load(QStringLiteral(NUMIRA_TEST_SHARE_DIR "/quillfen/numira"));
    }

    // The keys of a folder and its ancestors on the stand-in server, top first.
    std::vector<qint32> FolderPath(qint64 key) { return FolderPathOf(harness.server().db(), key); }

    TDevServerHarness harness;
    TApiCaller api;
    TSettings settings = harness.settings();
    TUserInfo user;
    TFolderLayout layout{settings.dataFolder, settings.installFolder, user};
    TRecordingPrompter prompter;
    TApiClient client{settings, layout, prompter};
    TSession session;
    TFakeShell shell;
    TIconLists icons;
    TScreenContext context{session, shell, icons};
};
