#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The icon lists that the screens draw their cards and buttons with: for each
// list, the folder below "manager/image" of the installation root and the
// picture names in list order (a code's icon is found by its position, see
// CodeTables.h). The lists are loaded in this order.
enum class TIconListId {
    ImgCardActions,
    ImgDeleteButton,
    ImgViewButton,
    ImgLevel,
    ImgPageArrows,
    ImgAnswerKind,
    ImgAnswerCount,
    ImgDifficultyButton,
    ImgDifficulty,
    ImgLectureNav,
    ImgNumbers,
    ImgContentTypeButton,
    ImgContentType,
    ImgLectureTypeButton,
    ImgLectureType,
    ImgLectureStatusButton,
    ImgLectureStatus,
    ImgPatType,
    ImgCategory,
    ImgReportStatusButton,
    ImgReportStatus,
    ImgReportUserStatus,
    ImgConceptLectureKind,
    ImgExamLectureKind,
    ImgExamSetType,
    ImgDiagSection,
    ImgSync,
    ImgBookPartButton,
    ImgSectionButton,
    ImgMemoButton,
    ImgBookPart,
    ImgBookStatus,
    ImgColors,
};

inline constexpr int kIconListCount = static_cast<int>(TIconListId::ImgColors) + 1;

struct TIconListSpec {
    TIconListId id;
    const char* name;    // "ImgAnswerKind"
    const char* folder;  // "exam"
    QStringList files;   // picture names without ".png"
};

// Every list, in loading order.
const std::array<TIconListSpec, kIconListCount>& IconListSpecs();
const TIconListSpec& IconListSpec(TIconListId id);

// Pictures outside the lists that cards and screens load by name:
// (folder, name) pairs.
struct TPictureName {
    const char* folder;
    const char* name;
};
inline constexpr std::array<TPictureName, 8> kLoosePictures = {{
    {"exam", "selected"},
    {"exam", "choice"},
    {"exam", "exampreview-empty"},
    {"exam", "edit"},     // a card's edit mark
    {"exam", "move"},     // a card's move handle
    {"common", "refresh"},
    {"common", "cart"},
    {"common", "search"},
}};
