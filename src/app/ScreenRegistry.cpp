/*
 * Builds the table of menu screens and a second fixed ordering of the same screen kinds. Each
 * entry pairs a kind with its button name, caption, component name and a factory that creates the
 * screen's frame for a context and parent. The last three kinds have an empty factory, and so does
 * the study book composition screen.
 */
#include "app/ScreenRegistry.h"

#include "screens/concepts/FrameConceptManage.h"
#include "screens/concepts/FrameUnitMatchConcept.h"
#include "screens/exams/FrameExamManage.h"
#include "screens/exams/FrameExamTextManage.h"
#include "screens/linkexams/FrameLinkExamManage.h"
#include "screens/linkexams/FrameExamBatch.h"
#include "screens/linkexams/FramePatManage.h"
#include "screens/lectures/FrameLectureManage.h"
#include "screens/lectures/FrameMakeLecture.h"
#include "screens/reports/FrameCsManage.h"

TScreenRegistry ProgramScreens() {
    using K = TScreenKind;
    // Entries follow the enum's declared order, so entry i holds kind i. An extra entry fails to
    // compile, but a missing one would leave a default-initialised entry at the end with null
    // names and no factory.
    return {{
        {K::ExamManage, "btnExamManage", "문항관리", "ExamManageFrame",
         [](TScreenContext& context, QWidget* parent) { return new TFrameExamManage(context, parent); }},
        {K::ExamTextManage, "btnExamTextManage", "지문관리", "ExamTextManageFrame",
         [](TScreenContext& context, QWidget* parent) { return new TFrameExamTextManage(context, parent); }},
        {K::LinkExamManage, "btnLinkExamManage", "링크문항관리", "LinkExamManageFrame",
         [](TScreenContext& context, QWidget* parent) { return new TFrameLinkExamManage(context, parent); }},
        {K::ExamBatch, "btnExamBatch", "문항배치", "ExamBatchFrame",
         [](TScreenContext& context, QWidget* parent) { return new TFrameExamBatch(context, parent); }},
        {K::ConceptManage, "btnConceptManage", "개념관리", "ConceptManageFrame",
         [](TScreenContext& context, QWidget* parent) { return new TFrameConceptManage(context, parent); }},
        {K::UnitMatchConcept, "btnUnitMatchConcept", "개념매칭", "UnitMatchConceptFrame",
         [](TScreenContext& context, QWidget* parent) { return new TFrameUnitMatchConcept(context, parent); }},
        {K::LectureManage, "btnLectureManage", "강의관리", "LectureManageFrame",
         [](TScreenContext& context, QWidget* parent) { return new TFrameLectureManage(context, parent); }},
        {K::PatManage, "btnPatManage", "유형관리", "PatManageFrame",
         [](TScreenContext& context, QWidget* parent) { return new TFramePatManage(context, parent); }},
        {K::ContentCs, "btnContentCs", "컨텐츠 오류신고", "CsManageFrame",
         [](TScreenContext& context, QWidget* parent) { return new TFrameCsManage(context, parent); }},
        {K::MakeLecture, "btnMakeLecture", "강의제작", "MakeLectureFrame",
         [](TScreenContext& context, QWidget* parent) { return new TFrameMakeLecture(context, parent); }},
        {K::ExamSetManage, "btnExamSetManage", "문제지 관리", "ExamSetManageFrame", {}},
        {K::DiagTestManage, "btnDiagTestManage", "진단평가 관리", "DiagTestManageFrame", {}},
        {K::StudyBookManage, "btnStudyBookManage", "교재 관리", "StudyBookManageFrame", {}},
    }};
}

const std::array<TScreenKind, kScreenCount>& ClearOrder() {
    using K = TScreenKind;
    // This order differs from the menu order. For example, ConceptManage comes third here but
    // fifth in the menu, and UnitMatchConcept tenth instead of sixth. All 13 kinds appear exactly
    // once.
    static const std::array<TScreenKind, kScreenCount> order = {
        K::ExamManage,    K::ExamTextManage, K::ConceptManage,    K::ExamBatch,     K::LinkExamManage,
        K::LectureManage, K::PatManage,      K::MakeLecture,      K::ContentCs,     K::UnitMatchConcept,
        K::ExamSetManage, K::DiagTestManage, K::StudyBookManage,
    };
    // The function-local static is built on the first call, and every call returns a reference to
    // that same array.
    return order;
}

// The returned function is empty, so callers must test it before calling; calling an empty
// std::function throws std::bad_function_call.
TStudyBookMakeFactory ProgramStudyBookMakeScreen() { return {}; }
