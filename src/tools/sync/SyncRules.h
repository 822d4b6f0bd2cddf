#pragma once

#include "model/Records.h"
#include "store/FolderLayout.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What publishing a link exam sends to the sister services, as plain values:
// the addresses, the answer and difficulty mappings, the fields of the
// school service's uploads and the Pelcra registration text.

namespace VxPaths {
inline constexpr char SyncList[] =
    "/application/ruzozuvaz_member/contents_manage/exam_manage/exam_manage/getSyncExamList.json";
inline constexpr char AddLinkExamSync[] =
    "/application/ruzozuvaz_member/contents_manage/linkexam_manage/linkexam_manage/addLinkExamSync.json";
inline constexpr char LectureUpload[] = "/action_pages/lecture/logic_lecture_file_upload.jsp";
inline constexpr char ExamUpload[] = "/action_pages/lecture/logic_hwp_file_upload.jsp";
inline constexpr char PreviewUpload[] = "/action_pages/lecture/logic_preview_file_upload.jsp";
inline constexpr char ExamImageUpload[] = "/action_pages/lecture/logic_image_file_upload.jsp";
inline constexpr char ExplainImageUpload[] = "/action_pages/lecture/logic_explain_image_file_upload.jsp";
inline constexpr char PelcraServlet[] = "/servlet/controller.admin.system.lecture.LectureManageServlet";
} // namespace VxPaths

// The school service's fixed values.
namespace VxFixed {
inline constexpr int SchoolKey = 1;
inline constexpr int TeacherKey = 120106;
inline constexpr int ExamType = 1;
inline constexpr int LectureType = 2;
inline constexpr int PlaySeconds = 8;
// The lecture file of every upload: the name of lecture key 1.
inline constexpr int UploadLectureKey = 1;
} // namespace VxFixed

// The answer both services are told: kind 1 with the objective answer when
// the objective option is "D"; else kind 3 with a fixed text unless the
// short-answer option is "D"; else kind 2 with the short answer.
struct TVxAnswer {
    int kind = 0;
    QString text;
};
TVxAnswer VxAnswerOf(const TExamInfo& exam);
inline constexpr char kDescriptiveAnswerText[] = "서술형 문제는 정답을 제공하지 않습니다.";

int SchoolDifficulty(const QString& difficulty);  // "d3" 2, "d4" 3, else 1
int PelcraDifficulty(const QString& difficulty);  // "d2" 3, "d3" 2, "d4" 1, else 4
int PelcraActivity(const QString& activityId);    // "ihe" 1325, "munje" 1326, "chulon" 1327, else 1324
// "NONE" for 0, "ACTIVE" above 80, else "INACTIVE".
QString ExplainLectureState(qint64 explainHeight);

// The converter's answer as a height: empty counts as 0; anything that is
// not a whole number as well.
qint64 ExplainHeightOf(const QString& answer);

// The fields of the lecture upload, in the order the school service reads
// them.
QStringList VxLectureFields(const TExamInfo& exam, const TVxCategInfo& category);
// The fields of the other uploads of an item: its school key and the
// school; the preview also states the exam and lecture types.
QStringList VxItemFields(qint32 schoolKey, bool preview);

// The files the converter leaves for the school service.
QString VxExamDocumentPath(const TFolderLayout& layout, qint32 schoolKey);
QString VxPreviewPath(const TFolderLayout& layout, qint32 schoolKey);
QString VxExamImagePath(const TFolderLayout& layout, qint32 schoolKey);
QString VxExplainImagePath(const TFolderLayout& layout, qint32 schoolKey);
// The lecture file every lecture upload sends: B000000001.ryx in the school
// upload folder (created).
QString VxUploadLecturePath(const TFolderLayout& layout);

// The Pelcra registration text ("lecture_info") of an item.
QString PelcraLectureInfo(const TSyncItem& item, const TVxMetaInfo& meta);

// The synchronisation list request for (exam key, link exam key) pairs.
QString SyncListBody(const std::vector<std::pair<qint32, qint32>>& examAndLinkExamKeys);
// The link exam's school key for the content server.
QString AddLinkExamSyncBody(qint32 userKey, qint32 linkexamKey, qint32 schoolKey);

// The school key in a lecture upload's reply value: a decimal number above
// 0 that fits; 0 for anything else.
qint32 SchoolKeyOf(const QString& replyValue);
