/*
 * Declares the plain records that server replies are read into, and the free functions that read,
 * build, copy and convert them. Each record is an aggregate: numbers start at 0, texts empty,
 * flags false and card pointers nullptr, so a default record holds no key. Readers hand each
 * record back through std::unique_ptr, and the caller moves it into a TOwnedList. TViewList
 * entries and card pointers then point at those list elements. Copies give separate records, and
 * the conversions turn a link exam record into an exam-set entry, its JSON, or a spreadsheet row.
 */
#pragma once

#include "model/Json.h"
#include "model/OrderedJson.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

// The plain records into which server replies are read. Lists of records
// own them (std::vector<std::unique_ptr<T>>); filtered views and cards refer
// to them without owning; carts hold their own copies. A frame member is the
// card that currently shows the record, or none; it never owns the card.

class TFrameExam;
// Forward declarations are enough because records only hold pointers to cards, so this header
// needs none of the card headers.
class TFrameExamText;
class TFrameLinkExam;
class TFrameConcept;
class TFramePat;
class TFrameCs;
class TFrameLecture;
class TFrameChapter;

// Erasing an element or destroying the list deletes the record and leaves any view entry or card
// pointer to it dangling. Reordering or growing the vector moves only the unique_ptrs, so the
// records keep their addresses.
template <typename T>
using TOwnedList = std::vector<std::unique_ptr<T>>;
// Raw pointers, not owners: a view stays valid only while the TOwnedList it was built from keeps
// those elements, as FormatFilesOfChapterType shows.
template <typename T>
using TViewList = std::vector<T*>;

// NewCategoryInfo takes local_category before load_category, the reverse of the field order here.
// Swapping those two bool arguments still compiles, so check the order at each call.
struct TCategoryInfo {
    qint32 cl_key = 0;
    qint32 parent_key = 0;
    QString cl_name;
    qint32 depth = 0;
    QString categ_status;
    qint32 munit_key = 0;
    qint32 sunit_key = 0;
    qint32 punit_key = 0;
    qint32 order = 0;
    QString stage_id;
    QString outline;
    QString comment;
    bool load_category = false;
    bool local_category = false;
};

// Several members (stage_id, activity_id, content_id, exam_level, the option and answer texts)
// recur by the same names in TLinkExamInfo, but no conversion between the two records is declared.
// exam_frame is the only member that is not a value.
struct TExamInfo {
    qint32 exam_key = 0;
    qint32 examtext_key = 0;
    QString exam_local;
    QString examtext_local;
    QString exam_name;
    QString difficulty;
    QString obj_option;
    QString sbj_option;
    QString des_option;
    qint32 make_user_key = 0;
    qint32 order_no = 0;
    bool is_local = false;
    qint32 base_lecture = 0;
    qint32 hint_lecture = 0;
    qint32 detail_lecture = 0;
    // A raw pointer with no tie to the card's lifetime, so it dangles unless reset when the card
    // goes first.
    TFrameExam* exam_frame = nullptr;
    QString obj_answer;
    QString sbj_answer;
    QString create_datetime;
    qint32 twins_key = 0;
    QString activity_id;
    QString content_id;
    QString exam_level;
    QString stage_id;
    qint32 cl_key = 0;
};

// NewExamTextInfo takes only examtext_key, so it is the one member a caller chooses when building
// this record.
struct TExamTextInfo {
    qint32 examtext_key = 0;
    qint32 order_no = 0;
    QString examtext_local;
    bool is_local = false;
    TFrameExamText* examtext_frame = nullptr;
};

// The source of LinkExamToExamSetExam and LinkExamToRow. It has no exam_no, exam_type or
// exam_point, so the exam-set entry's members of those names cannot come from it.
struct TLinkExamInfo {
    qint32 exam_key = 0;
    qint32 examtext_key = 0;
    qint32 linkexam_key = 0;
    QString linkexam_code;
    QString linkexam_name;
    QString difficulty;
    QString obj_option;
    QString sbj_option;
    QString des_option;
    qint32 order_no = 0;
    qint32 pat_key = 0;
    QString pat_name;
    QString activity_id;
    QString content_id;
    QString exam_level;
    QString stage_id;
    QString obj_answer;
    QString sbj_answer;
    qint32 vx_lecture_key = 0;
    // Like every *_frame member, copying this record by its copy function leaves the copy without
    // it. A plain struct copy would keep the pointer.
    TFrameLinkExam* linkexam_frame = nullptr;
};

struct TExamSetExamInfo {
    qint32 exam_key = 0;
    qint32 examtext_key = 0;
    qint32 linkexam_key = 0;
    QString linkexam_code;
    QString linkexam_name;
    qint32 pat_key = 0;
    QString difficulty;
    QString obj_option;
    QString sbj_option;
    QString des_option;
    qint32 exam_no = 0;
    QString exam_type;
    qint32 exam_point = 0;
};

// Five counts stored side by side. Nothing declared here ties exam_cnt to the four per-level
// counts, so do not assume they add up.
struct TLinkExamPatInfo {
    qint32 cl_key = 0;
    qint32 pat_key = 0;
    QString pat_name;
    qint32 exam_cnt = 0;
    qint32 d4_exam_cnt = 0;
    qint32 d3_exam_cnt = 0;
    qint32 d2_exam_cnt = 0;
    qint32 d1_exam_cnt = 0;
};

// Has base, detail and summary lecture keys where TExamInfo has base, hint and detail. Both
// records also carry cl_key, make_user_key and a create_datetime text.
struct TConceptInfo {
    qint32 concept_key = 0;
    QString concept_name;
    qint32 make_user_key = 0;
    qint32 block_order = 0;
    qint32 order_no = 0;
    QString create_datetime;
    qint32 image_cnt = 0;
    qint32 base_lecture = 0;
    qint32 detail_lecture = 0;
    qint32 summary_lecture = 0;
    bool is_local = false;
    TFrameConcept* concept_frame = nullptr;
    qint32 cl_key = 0;
};

// Four link exam keys, one per d-number, each defaulting to 0. block_order and order_no are both
// present, as in TConceptInfo.
struct TPatInfo {
    qint32 pat_key = 0;
    QString pat_name;
    QString status;
    QString pat_type;
    qint32 d1_linkexam_key = 0;
    qint32 d2_linkexam_key = 0;
    qint32 d3_linkexam_key = 0;
    qint32 d4_linkexam_key = 0;
    qint32 block_order = 0;
    qint32 order_no = 0;
    TFramePat* pat_frame = nullptr;
};

// Datetimes here (cs_datetime, proc_datetime) are QString, as in every record of this header, so
// any comparison or sort on them is textual.
struct TCsInfo {
    qint32 cs_key = 0;
    QString cs_type;
    QString solution_id;
    qint32 company_key = 0;
    qint32 write_user_key = 0;
    QString write_user_type;
    QString write_user_name;
    QString cs_datetime;
    QString cs_code;
    QString cs_options;
    QString cs_content;
    QString cs_status;
    qint32 proc_user_key = 0;
    QString proc_user_name;
    QString proc_datetime;
    QString proc_content;
    qint32 order_no = 0;
    qint32 comment_cnt = 0;
    TFrameCs* cs_frame = nullptr;
};

// Because ReadLectureInfo returns no record for a key of 0 or less, every TLectureInfo read from a
// reply has a positive lecture_key. Records built another way have no such guarantee.
struct TLectureInfo {
    qint32 lecture_key = 0;
    QString lecture_code;
    QString lecture_type;
    QString lecture_name;
    qint32 play_seconds = 0;
    QString status;
    QString lecture_level;
    qint32 content_key = 0;
    QString content_type;
    QString manager_name;
    qint32 make_user_key = 0;
    QString make_user_name;
    QString request_datetime;
    QString update_datetime;
    qint32 order_no = 0;
    bool local_lecture = false;
    TFrameLecture* lecture_frame = nullptr;
};

// Only a key, a content type and a download path. A copy function is declared for it, but no
// reader.
struct TLectureDownInfo {
    qint32 lecture_key = 0;
    QString content_type;
    QString download_path;
};

// A reader is declared but no copy function, and it has no card pointer. cover_file_key defaults
// to 0 like every key.
struct TStudyBookInfo {
    qint32 studybook_key = 0;
    QString studybook_code;
    QString studybook_name;
    QString studybook_type;
    QString series;
    qint32 block_order = 0;
    QString grade_id;
    QString semester_id;
    QString revise_id;
    QString totaldiff_id;
    QString status;
    qint32 cl_key = 0;
    QString stage_id;
    qint32 cover_file_key = 0;
};

// FormatFilesOfChapterType selects these by chapter_type_id with an exact, case-sensitive QString
// comparison.
struct TFormatFileInfo {
    qint32 file_key = 0;
    QString file_name;
    QString chapter_type_id;
    QString stage_id;
    QString description;
    qint32 block_order = 0;
};

// A copy function is declared but no reader. exam_cnt is a stored number, not computed from any
// list in this header.
struct TExamSetInfo {
    QString examset_type;
    qint32 examset_key = 0;
    QString examset_name;
    QString examset_code;
    QString solution_id;
    qint32 type_key = 0;
    QString grade_id;
    QString revise_id;
    qint32 exam_cnt = 0;
    QString diff;
    QString exam_dispose_type;
    QString start_munit_name;
    QString end_munit_name;
    QString make_user_name;
    QString update_datetime;
};

// std_dv and average are double while the point and count members are qint32. The two section
// counts are stored, not counted from TDiagSectionInfo records.
struct TDiagInfo {
    qint32 test_key = 0;
    QString test_name;
    QString test_code;
    QString grade_id;
    QString semester_id;
    QString term_id;
    qint32 exam_cnt = 0;
    qint32 allot_point = 0;
    double std_dv = 0.0;
    double average = 0.0;
    qint32 apply_cnt = 0;
    qint32 content_section_cnt = 0;
    qint32 activity_section_cnt = 0;
};

// Note allot_points here and in TDiagExamInfo, but allot_point in TDiagInfo. Mixing them up breaks
// the build only where the wrong record is used.
struct TDiagSectionInfo {
    qint32 test_key = 0;
    QString section_id;
    QString section_type;
    qint32 exam_cnt = 0;
    qint32 allot_points = 0;
    double std_dv = 0.0;
    double average = 0.0;
    qint32 apply_cnt = 0;
};

struct TDiagExamInfo {
    qint32 test_key = 0;
    qint32 exam_no = 0;
    QString exam_type;
    QString exam_answer;
    qint32 allot_points = 0;
    QString difficulty;
    QString activity_section_id;
    QString content_section_id;
};

// The chapter's content stays a raw QJsonObject rather than typed members. Its card pointer is
// named frame, unlike the other records' *_frame.
struct TChapterInfo {
    QString chapter_type_id;
    QJsonObject value;
    TFrameChapter* frame = nullptr;
};

struct TVxCategInfo {
    qint32 cl1 = 0;
    qint32 cl2 = 0;
    qint32 cl3 = 0;
    qint32 cl4 = 0;
    QString categ_name;
};

// Seven numbers and a name. TVxMetaInfo holds this by value, so later changes to the list it was
// chosen from do not reach it.
struct TVxPatCategInfo {
    qint32 grade_no = 0;
    qint32 subject_no = 0;
    qint32 book_no = 0;
    qint32 bunit_no = 0;
    qint32 munit_no = 0;
    qint32 lunit_no = 0;
    qint32 pat_no = 0;
    QString categ_name;
};

// The sister service's category and pattern category chosen for one
// synchronisation run (copies of the chosen records), and the explanation
// state filled in while an item is registered.
struct TVxMetaInfo {
    QString explain_lecture;
    TVxCategInfo categ_info;
    TVxPatCategInfo pat_info;
};

// Readers: one record from one object of a reply list. They throw
// TReplyFormatError (JsonRead.h) when a member that must be an object is not.
std::unique_ptr<TCategoryInfo> ReadCategoryInfo(const TJsonRef& o);
std::unique_ptr<TExamInfo> ReadExamInfo(const TJsonRef& o);
std::unique_ptr<TExamTextInfo> ReadExamTextInfo(const TJsonRef& o);
std::unique_ptr<TLinkExamInfo> ReadLinkExamInfo(const TJsonRef& o);
// The sister service's categories and pattern categories (servlet lists).
std::unique_ptr<TVxCategInfo> ReadVxCategInfo(const TJsonRef& o);
std::unique_ptr<TVxPatCategInfo> ReadVxPatCategInfo(const TJsonRef& o);
// The only reader with a second argument besides the reply object.
std::unique_ptr<TExamSetExamInfo> ReadExamSetExamInfo(const TJsonRef& o, qint32 sequenceNo);
std::unique_ptr<TLinkExamPatInfo> ReadLinkExamPatInfo(const TJsonRef& o);
std::unique_ptr<TConceptInfo> ReadConceptInfo(const TJsonRef& o);
std::unique_ptr<TPatInfo> ReadPatInfo(const TJsonRef& o);
std::unique_ptr<TCsInfo> ReadCsInfo(const TJsonRef& o);
// No record when "lecture_key" reads 0 or less; callers skip such entries.
std::unique_ptr<TLectureInfo> ReadLectureInfo(const TJsonRef& o);
std::unique_ptr<TStudyBookInfo> ReadStudyBookInfo(const TJsonRef& o);
std::unique_ptr<TFormatFileInfo> ReadFormatFileInfo(const TJsonRef& o);

// Constructors.
std::unique_ptr<TCategoryInfo> NewCategoryInfo(qint32 cl_key, qint32 parent_key, const QString& cl_name,
                                               bool local_category, bool load_category,
                                               const QString& categ_status, qint32 depth);
std::unique_ptr<TExamTextInfo> NewExamTextInfo(qint32 examtext_key);

// Copies, for carts, dialogs and tools. The copy never refers to a card.
std::unique_ptr<TCategoryInfo> CopyCategoryInfo(const TCategoryInfo& source);
std::unique_ptr<TExamInfo> CopyExamInfo(const TExamInfo& source);
std::unique_ptr<TLinkExamInfo> CopyLinkExamInfo(const TLinkExamInfo& source);
std::unique_ptr<TConceptInfo> CopyConceptInfo(const TConceptInfo& source);
std::unique_ptr<TPatInfo> CopyPatInfo(const TPatInfo& source);
std::unique_ptr<TCsInfo> CopyCsInfo(const TCsInfo& source);
std::unique_ptr<TLectureInfo> CopyLectureInfo(const TLectureInfo& source);
std::unique_ptr<TLectureDownInfo> CopyLectureDownInfo(const TLectureDownInfo& source);
std::unique_ptr<TExamSetInfo> CopyExamSetInfo(const TExamSetInfo& source);
std::unique_ptr<TDiagInfo> CopyDiagInfo(const TDiagInfo& source);
std::unique_ptr<TVxCategInfo> CopyVxCategInfo(const TVxCategInfo& source);
std::unique_ptr<TVxPatCategInfo> CopyVxPatCategInfo(const TVxPatCategInfo& source);

// Conversions.
std::unique_ptr<TExamSetExamInfo> LinkExamToExamSetExam(const TLinkExamInfo& source);
TOrderedJson ExamSetExamToJson(const TExamSetExamInfo& item);
// Spreadsheet rows: members named by column number ("1", "2", ...).
QJsonObject LinkExamToRow(const TLinkExamInfo& item);
// Takes the reply JSON directly instead of a TLinkExamInfo, so a row can be built without reading
// a record first.
QJsonObject LinkExamReplyToRow(const TJsonRef& reply);
