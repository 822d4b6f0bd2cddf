#pragma once

#include "model/Json.h"
#include "model/Records.h"
#include "screens/common/RowList.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

// The rules of the lecture screens, without widgets.

// What a lecture row is shown for: the lecture management screen, the
// maker's production screen, the lecture selection dialog.
enum class TLectureFrameType { Manage, Make, Select };

// The width of a lecture row's action buttons.
inline constexpr int kLectureActionWidth = 58;

// The twelve columns of a lecture list; the tenth is "요청일" on the
// production screen and "제작자" elsewhere.
TColumns LectureColumns(TLectureFrameType type);

// Positions in the lecture icon lists. Content type: "concept" 0, "exam" 1;
// kind (by the lecture type's ending): "mp4" 0, "ryx" 1, "img" 2; status,
// by the pictures' names in the status lists: "active" 0, "request" 1,
// "created" 2, "-" 3 ("none"), "inactive" 4. -1 for anything else.
int LectureContentTypeIndex(const QString& contentType);
int LectureKindIndex(const QString& lectureType);
int LectureStatusIconIndex(const QString& status);
// The greyed picture of a status list's picture: five places further on.
inline constexpr int kGreyedStatusOffset = 5;

// The filter panels of the lecture list (0 is "all" in each row): content
// type 1 concept, 2 exam; kind 1 video, 2 recorded, 3 image; status 1
// active, 2 created, 3 request, 4 "-". A lecture counts for its own panel
// of each row (none when its value has no panel: "inactive").
std::vector<int> LectureContentTypePanels(const TLectureInfo& lecture);
std::vector<int> LectureKindPanels(const TLectureInfo& lecture);
std::vector<int> LectureStatusPanels(const TLectureInfo& lecture);
// The status panels' pictures in panel order (after "all").
std::vector<int> LectureStatusPanelIcons();

// What the user typed into the lecture search, as the server takes it:
// upper case, without line breaks, blanks and tabs, and without a leading "L".
QString NormalizeLectureCode(const QString& typed);

bool IsRecordedLecture(const QString& lectureType);

// The recording a maker leaves for a lecture: "B<key, 9 digits>.ryx" for an
// exam lecture, "A<key, 9 digits>.ryx" for a concept lecture; empty for
// another content type.
QString RecordingFileName(const TLectureInfo& lecture);

// The captions of a lecture row's two buttons; an empty caption hides the
// button.
struct TLectureButtons {
    QString first;
    QString second;
};
TLectureButtons LectureRowButtons(TLectureFrameType type, const TLectureInfo& lecture);
// The second button acts only for these captions; the others stand for
// inspection, which is done outside the program.
bool IsInspectionCaption(const QString& caption);
inline constexpr char kInspectionElsewhereText[] = "검수와 요청 취소는 이 프로그램 밖에서 합니다.";

// A maker of lectures with the number of their lectures by status.
struct TLectureMaker {
    qint32 user_key = 0;
    QString user_name;
    QString user_id;
    // concept: active, created, request; exam: active, created, request.
    std::array<qint32, 6> counts{};
};
std::unique_ptr<TLectureMaker> ReadLectureMaker(const TJsonRef& object);
