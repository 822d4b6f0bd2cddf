#pragma once

#include "screens/common/ScreenFrame.h"

#include <array>
#include <functional>

// The management screens of the menu, in menu order.
enum class TScreenKind {
    ExamManage,
    ExamTextManage,
    LinkExamManage,
    ExamBatch,
    ConceptManage,
    UnitMatchConcept,
    LectureManage,
    PatManage,
    ContentCs,
    MakeLecture,
    ExamSetManage,
    DiagTestManage,
    StudyBookManage,
};
inline constexpr int kScreenCount = 13;

using TScreenFactory = std::function<TScreenFrame*(TScreenContext& context, QWidget* parent)>;

struct TScreenEntry {
    TScreenKind kind;
    const char* buttonName;     // "btnExamManage"
    const char* caption;        // "문항관리"
    const char* componentName;  // "ExamManageFrame"
    TScreenFactory factory;     // empty while the screen does not exist yet
};

using TScreenRegistry = std::array<TScreenEntry, kScreenCount>;

// Makes the study book composition screen (empty while it does not exist).
using TStudyBookMakeFactory = std::function<TStudyBookMakeScreen*(TScreenContext& context, QWidget* parent)>;
TStudyBookMakeFactory ProgramStudyBookMakeScreen();

// The program's screens.
TScreenRegistry ProgramScreens();

// The order in which ClearFrame looks for the open screen, and in which keys
// are offered (the study book screen receives no keys).
const std::array<TScreenKind, kScreenCount>& ClearOrder();
