/*
 * Converts between reply objects and the program's record structs, and from records out to request
 * bodies and table rows. Each Read function allocates a fresh record and fills it member by member
 * through JsonInt and JsonText, whose lenient rules turn absent or odd members into 0, an empty
 * text or "-" instead of failing. Of the readers used here, JsonObject is the one that throws
 * TReplyFormatError. New and Copy functions build records from values or from existing records,
 * the copies clearing frame pointers and some other members. ExamSetExamToJson writes an ordered
 * request object, and the two Row functions build QJsonObject rows keyed by column numbers written
 * as texts.
 */
#include "model/Records.h"

#include "model/JsonRead.h"

using namespace Qt::StringLiterals;

// depth comes from the nested data object: when data is absent or null, depth keeps the struct's
// default; when it is another kind, TReplyFormatError leaves this function and the unique_ptr
// frees the partly filled record.
std::unique_ptr<TCategoryInfo> ReadCategoryInfo(const TJsonRef& o) {
    auto r = std::make_unique<TCategoryInfo>();
    r->cl_key = JsonInt(o, "id");
    // An empty parent text means a top-level node.
    r->parent_key = JsonText(o, "parent").isEmpty() ? 0 : JsonInt(o, "parent");
    r->cl_name = JsonText(o, "text");
    if (const std::optional<TJsonRef> data = JsonObject(o, "data")) {
        r->depth = JsonInt(*data, "depth");
    }
    r->categ_status = JsonText(o, "state");
    r->munit_key = JsonInt(o, "munit_key");
    r->sunit_key = JsonInt(o, "sunit_key");
    r->punit_key = JsonInt(o, "punit_key");
    r->order = JsonInt(o, "block_order");
    r->outline = JsonText(o, "outline");
    r->comment = JsonText(o, "comment");
    return r;
}

// Every member goes through JsonInt or JsonText, which give defaults rather than throw; the reply
// names activity_section_id and content_section_id fill activity_id and content_id.
std::unique_ptr<TExamInfo> ReadExamInfo(const TJsonRef& o) {
    auto r = std::make_unique<TExamInfo>();
    r->exam_key = JsonInt(o, "exam_key");
    r->examtext_key = JsonInt(o, "examtext_key");
    r->exam_name = JsonText(o, "exam_name");
    r->difficulty = JsonText(o, "difficulty");
    r->obj_option = JsonText(o, "obj_option");
    r->sbj_option = JsonText(o, "sbj_option");
    r->des_option = JsonText(o, "des_option");
    r->base_lecture = JsonInt(o, "base_lecture");
    r->hint_lecture = JsonInt(o, "hint_lecture");
    r->detail_lecture = JsonInt(o, "detail_lecture");
    r->obj_answer = JsonText(o, "obj_answer");
    r->sbj_answer = JsonText(o, "sbj_answer");
    r->create_datetime = JsonText(o, "create_datetime");
    r->twins_key = JsonInt(o, "twins_key");
    r->activity_id = JsonText(o, "activity_section_id");
    r->content_id = JsonText(o, "content_section_id");
    r->exam_level = JsonText(o, "exam_level");
    r->stage_id = JsonText(o, "stage_id");
    r->cl_key = JsonInt(o, "cl_key");
    return r;
}

std::unique_ptr<TExamTextInfo> ReadExamTextInfo(const TJsonRef& o) {
    auto r = std::make_unique<TExamTextInfo>();
    r->examtext_key = JsonInt(o, "examtext_key");
    return r;
}

// Reads pat_name from the reply as well as pat_key, though LinkExamToExamSetExam later carries
// over only pat_key.
std::unique_ptr<TLinkExamInfo> ReadLinkExamInfo(const TJsonRef& o) {
    auto r = std::make_unique<TLinkExamInfo>();
    r->exam_key = JsonInt(o, "exam_key");
    r->examtext_key = JsonInt(o, "examtext_key");
    r->linkexam_key = JsonInt(o, "linkexam_key");
    r->linkexam_code = JsonText(o, "linkexam_code");
    r->linkexam_name = JsonText(o, "linkexam_name");
    r->difficulty = JsonText(o, "difficulty");
    r->obj_option = JsonText(o, "obj_option");
    r->sbj_option = JsonText(o, "sbj_option");
    r->des_option = JsonText(o, "des_option");
    r->pat_key = JsonInt(o, "pat_key");
    r->pat_name = JsonText(o, "pat_name");
    r->activity_id = JsonText(o, "activity_section_id");
    r->content_id = JsonText(o, "content_section_id");
    r->exam_level = JsonText(o, "exam_level");
    r->stage_id = JsonText(o, "stage_id");
    r->obj_answer = JsonText(o, "obj_answer");
    r->sbj_answer = JsonText(o, "sbj_answer");
    r->vx_lecture_key = JsonInt(o, "vx_lecture_key");
    return r;
}

// sequenceNo is the fallback for exam_no: an absent, null, non-numeric or zero exam_no reads 0 and
// is replaced, and so is 0.4, which rounds to 0; with sequenceNo 3 such a record gets exam_no 3.
std::unique_ptr<TExamSetExamInfo> ReadExamSetExamInfo(const TJsonRef& o, qint32 sequenceNo) {
    auto r = std::make_unique<TExamSetExamInfo>();
    r->exam_key = JsonInt(o, "exam_key");
    r->examtext_key = JsonInt(o, "examtext_key");
    r->linkexam_key = JsonInt(o, "linkexam_key");
    r->linkexam_code = JsonText(o, "linkexam_code");
    r->linkexam_name = JsonText(o, "linkexam_name");
    r->pat_key = JsonInt(o, "pat_key");
    r->difficulty = JsonText(o, "difficulty");
    r->obj_option = JsonText(o, "obj_option");
    r->sbj_option = JsonText(o, "sbj_option");
    r->des_option = JsonText(o, "des_option");
    r->exam_no = JsonInt(o, "exam_no");
    if (r->exam_no == 0) {
        r->exam_no = sequenceNo;
    }
    r->exam_type = JsonText(o, "choice_exam_type");
    // Falls back only on an empty text, that is an absent or empty choice_exam_type; a null one
    // reads "-" and is kept as the type.
    if (r->exam_type.isEmpty()) {
        r->exam_type = JsonText(o, "exam_type");
    }
    r->exam_point = JsonInt(o, "exam_point");
    return r;
}

// exam_cnt is filled from pat_exam_cnt, while the d1 to d4 counts keep their reply names.
std::unique_ptr<TLinkExamPatInfo> ReadLinkExamPatInfo(const TJsonRef& o) {
    auto r = std::make_unique<TLinkExamPatInfo>();
    r->pat_key = JsonInt(o, "pat_key");
    r->pat_name = JsonText(o, "pat_name");
    r->exam_cnt = JsonInt(o, "pat_exam_cnt");
    r->d4_exam_cnt = JsonInt(o, "d4_exam_cnt");
    r->d3_exam_cnt = JsonInt(o, "d3_exam_cnt");
    r->d2_exam_cnt = JsonInt(o, "d2_exam_cnt");
    r->d1_exam_cnt = JsonInt(o, "d1_exam_cnt");
    return r;
}

// order_no is not read from the reply and keeps the value default construction gives it.
std::unique_ptr<TConceptInfo> ReadConceptInfo(const TJsonRef& o) {
    auto r = std::make_unique<TConceptInfo>();
    r->concept_key = JsonInt(o, "concept_key");
    r->concept_name = JsonText(o, "concept_name");
    r->make_user_key = JsonInt(o, "make_user_key");
    r->block_order = JsonInt(o, "block_order");
    r->create_datetime = JsonText(o, "create_datetime");
    r->image_cnt = JsonInt(o, "image_cnt");
    r->base_lecture = JsonInt(o, "base_lecture");
    r->detail_lecture = JsonInt(o, "detail_lecture");
    r->summary_lecture = JsonInt(o, "summary_lecture");
    r->cl_key = JsonInt(o, "cl_key");
    return r;
}

std::unique_ptr<TPatInfo> ReadPatInfo(const TJsonRef& o) {
    auto r = std::make_unique<TPatInfo>();
    r->pat_key = JsonInt(o, "pat_key");
    r->pat_name = JsonText(o, "pat_name");
    r->status = JsonText(o, "status");
    r->pat_type = JsonText(o, "pat_type");
    r->d1_linkexam_key = JsonInt(o, "d1_linkexam_key");
    r->d2_linkexam_key = JsonInt(o, "d2_linkexam_key");
    r->d3_linkexam_key = JsonInt(o, "d3_linkexam_key");
    r->d4_linkexam_key = JsonInt(o, "d4_linkexam_key");
    r->block_order = JsonInt(o, "block_order");
    return r;
}

// comment_cnt is not read from the reply and keeps the value default construction gives it.
std::unique_ptr<TCsInfo> ReadCsInfo(const TJsonRef& o) {
    auto r = std::make_unique<TCsInfo>();
    r->cs_key = JsonInt(o, "cs_key");
    r->cs_type = JsonText(o, "cs_type");
    r->solution_id = JsonText(o, "solution_id");
    r->company_key = JsonInt(o, "company_key");
    r->write_user_key = JsonInt(o, "write_user_key");
    r->write_user_type = JsonText(o, "write_user_type");
    r->write_user_name = JsonText(o, "write_user_name");
    r->cs_datetime = JsonText(o, "cs_datetime");
    r->cs_code = JsonText(o, "cs_code");
    r->cs_options = JsonText(o, "cs_options");
    r->cs_content = JsonText(o, "cs_content");
    r->cs_status = JsonText(o, "cs_status");
    r->proc_user_key = JsonInt(o, "proc_user_key");
    r->proc_user_name = JsonText(o, "proc_user_name");
    r->proc_datetime = JsonText(o, "proc_datetime");
    r->proc_content = JsonText(o, "proc_content");
    return r;
}

std::unique_ptr<TLectureInfo> ReadLectureInfo(const TJsonRef& o) {
    // The key is read before anything is allocated, so a rejected entry allocates nothing.
    const qint32 key = JsonInt(o, "lecture_key");
    // A key that reads 0 or less drops the entry with nullptr, which ReadRecordList skips: absent,
    // null, "abc", -5 and 0.4 (rounded to 0) are all dropped.
    if (key <= 0) {
        return nullptr;
    }
    auto r = std::make_unique<TLectureInfo>();
    r->lecture_key = key;
    r->lecture_code = JsonText(o, "lecture_code");
    r->lecture_type = JsonText(o, "lecture_type");
    r->lecture_name = JsonText(o, "lecture_name");
    r->play_seconds = JsonInt(o, "play_seconds");
    r->status = JsonText(o, "status");
    r->lecture_level = JsonText(o, "lecture_level");
    r->content_key = JsonInt(o, "content_key");
    r->content_type = JsonText(o, "content_type");
    r->manager_name = JsonText(o, "manager_name");
    r->make_user_key = JsonInt(o, "make_user_key");
    r->make_user_name = JsonText(o, "make_user_name");
    r->request_datetime = JsonText(o, "request_datetime");
    r->update_datetime = JsonText(o, "update_datetime");
    r->order_no = JsonInt(o, "order_no");
    return r;
}

std::unique_ptr<TStudyBookInfo> ReadStudyBookInfo(const TJsonRef& o) {
    auto r = std::make_unique<TStudyBookInfo>();
    r->studybook_key = JsonInt(o, "studybook_key");
    r->studybook_code = JsonText(o, "studybook_code");
    r->studybook_name = JsonText(o, "studybook_name");
    r->studybook_type = JsonText(o, "studybook_type");
    r->series = JsonText(o, "series");
    r->block_order = JsonInt(o, "block_order");
    r->grade_id = JsonText(o, "grade_id");
    r->semester_id = JsonText(o, "semester_id");
    r->revise_id = JsonText(o, "revise_id");
    r->totaldiff_id = JsonText(o, "totaldiff_id");
    r->status = JsonText(o, "status");
    r->cl_key = JsonInt(o, "cl_key");
    r->stage_id = JsonText(o, "stage_id");
    r->cover_file_key = JsonInt(o, "cover_file_key");
    return r;
}

std::unique_ptr<TFormatFileInfo> ReadFormatFileInfo(const TJsonRef& o) {
    auto r = std::make_unique<TFormatFileInfo>();
    r->file_key = JsonInt(o, "file_key");
    r->file_name = JsonText(o, "file_name");
    r->chapter_type_id = JsonText(o, "chapter_type_id");
    r->stage_id = JsonText(o, "stage_id");
    r->description = JsonText(o, "description");
    r->block_order = JsonInt(o, "block_order");
    return r;
}

// Only the members passed are set; order, the unit keys, outline and comment keep the values
// default construction gives them.
std::unique_ptr<TCategoryInfo> NewCategoryInfo(qint32 cl_key, qint32 parent_key, const QString& cl_name,
                                               bool local_category, bool load_category,
                                               const QString& categ_status, qint32 depth) {
    auto r = std::make_unique<TCategoryInfo>();
    r->cl_key = cl_key;
    r->parent_key = parent_key;
    r->cl_name = cl_name;
    r->local_category = local_category;
    r->load_category = load_category;
    r->categ_status = categ_status;
    r->depth = depth;
    return r;
}

std::unique_ptr<TExamTextInfo> NewExamTextInfo(qint32 examtext_key) {
    auto r = std::make_unique<TExamTextInfo>();
    r->examtext_key = examtext_key;
    return r;
}

// Copies members one by one rather than the whole struct, so munit_key, sunit_key, punit_key,
// outline and comment are not carried over and keep the values default construction gives them.
std::unique_ptr<TCategoryInfo> CopyCategoryInfo(const TCategoryInfo& s) {
    auto r = std::make_unique<TCategoryInfo>();
    r->cl_key = s.cl_key;
    r->cl_name = s.cl_name;
    r->parent_key = s.parent_key;
    r->depth = s.depth;
    r->categ_status = s.categ_status;
    r->load_category = s.load_category;
    r->local_category = s.local_category;
    r->order = s.order;
    return r;
}

// Copies the whole struct, then clears exam_frame and create_datetime, so the copy shares no frame
// pointer with its source and carries no creation time.
std::unique_ptr<TExamInfo> CopyExamInfo(const TExamInfo& s) {
    auto r = std::make_unique<TExamInfo>(s);
    r->exam_frame = nullptr;
    r->create_datetime.clear();
    return r;
}

// A whole-struct copy with linkexam_frame cleared, so the copy does not point at the source's
// frame.
std::unique_ptr<TLinkExamInfo> CopyLinkExamInfo(const TLinkExamInfo& s) {
    auto r = std::make_unique<TLinkExamInfo>(s);
    r->linkexam_frame = nullptr;
    return r;
}

// order_no is reset to 0 and concept_frame cleared; every other member copies as is.
std::unique_ptr<TConceptInfo> CopyConceptInfo(const TConceptInfo& s) {
    auto r = std::make_unique<TConceptInfo>(s);
    r->order_no = 0;
    r->concept_frame = nullptr;
    return r;
}

std::unique_ptr<TPatInfo> CopyPatInfo(const TPatInfo& s) {
    auto r = std::make_unique<TPatInfo>(s);
    r->pat_frame = nullptr;
    return r;
}

// comment_cnt is reset to 0 and cs_frame cleared; every other member copies as is.
std::unique_ptr<TCsInfo> CopyCsInfo(const TCsInfo& s) {
    auto r = std::make_unique<TCsInfo>(s);
    r->comment_cnt = 0;
    r->cs_frame = nullptr;
    return r;
}

std::unique_ptr<TLectureInfo> CopyLectureInfo(const TLectureInfo& s) {
    auto r = std::make_unique<TLectureInfo>(s);
    r->lecture_frame = nullptr;
    return r;
}

std::unique_ptr<TLectureDownInfo> CopyLectureDownInfo(const TLectureDownInfo& s) {
    return std::make_unique<TLectureDownInfo>(s);
}

// examset_type is emptied in the copy; every other member copies as is.
std::unique_ptr<TExamSetInfo> CopyExamSetInfo(const TExamSetInfo& s) {
    auto r = std::make_unique<TExamSetInfo>(s);
    r->examset_type.clear();
    return r;
}

std::unique_ptr<TDiagInfo> CopyDiagInfo(const TDiagInfo& s) { return std::make_unique<TDiagInfo>(s); }

std::unique_ptr<TVxCategInfo> ReadVxCategInfo(const TJsonRef& o) {
    auto r = std::make_unique<TVxCategInfo>();
    r->cl1 = JsonInt(o, "cl1");
    r->cl2 = JsonInt(o, "cl2");
    r->cl3 = JsonInt(o, "cl3");
    r->cl4 = JsonInt(o, "cl4");
    r->categ_name = JsonText(o, "categ_name");
    return r;
}

std::unique_ptr<TVxPatCategInfo> ReadVxPatCategInfo(const TJsonRef& o) {
    auto r = std::make_unique<TVxPatCategInfo>();
    r->grade_no = JsonInt(o, "grade_no");
    r->subject_no = JsonInt(o, "subject_no");
    r->book_no = JsonInt(o, "book_no");
    r->bunit_no = JsonInt(o, "bunit_no");
    r->munit_no = JsonInt(o, "munit_no");
    r->lunit_no = JsonInt(o, "lunit_no");
    r->pat_no = JsonInt(o, "pat_no");
    r->categ_name = JsonText(o, "categ_name");
    return r;
}

std::unique_ptr<TVxCategInfo> CopyVxCategInfo(const TVxCategInfo& s) { return std::make_unique<TVxCategInfo>(s); }

std::unique_ptr<TVxPatCategInfo> CopyVxPatCategInfo(const TVxPatCategInfo& s) {
    return std::make_unique<TVxPatCategInfo>(s);
}

// The key, code, name and option members are copied; exam_no and exam_point are not set and keep
// the values default construction gives them.
std::unique_ptr<TExamSetExamInfo> LinkExamToExamSetExam(const TLinkExamInfo& s) {
    auto r = std::make_unique<TExamSetExamInfo>();
    r->exam_key = s.exam_key;
    r->examtext_key = s.examtext_key;
    r->linkexam_key = s.linkexam_key;
    r->linkexam_code = s.linkexam_code;
    r->linkexam_name = s.linkexam_name;
    r->pat_key = s.pat_key;
    r->difficulty = s.difficulty;
    r->obj_option = s.obj_option;
    r->sbj_option = s.sbj_option;
    r->des_option = s.des_option;
    // exam_type follows the first option equal to "D", checked in the order obj, sbj, des; when
    // none is "D" it is left as constructed.
    if (s.obj_option == "D"_L1) {
        r->exam_type = u"obj"_s;
    } else if (s.sbj_option == "D"_L1) {
        r->exam_type = u"sbj"_s;
    } else if (s.des_option == "D"_L1) {
        r->exam_type = u"des"_s;
    }
    return r;
}

// TOrderedJson writes the members in exactly this listed order, keys and points as numbers and the
// rest as strings, with exam_type present even when empty.
TOrderedJson ExamSetExamToJson(const TExamSetExamInfo& item) {
    return TOrderedJson::Object({{u"exam_key"_s, item.exam_key},
                                 {u"examtext_key"_s, item.examtext_key},
                                 {u"linkexam_key"_s, item.linkexam_key},
                                 {u"linkexam_code"_s, item.linkexam_code},
                                 {u"linkexam_name"_s, item.linkexam_name},
                                 {u"pat_key"_s, item.pat_key},
                                 {u"difficulty"_s, item.difficulty},
                                 {u"obj_option"_s, item.obj_option},
                                 {u"sbj_option"_s, item.sbj_option},
                                 {u"des_option"_s, item.des_option},
                                 {u"exam_no"_s, item.exam_no},
                                 {u"exam_type"_s, item.exam_type},
                                 {u"exam_point"_s, item.exam_point}});
}

// Columns are keyed "1" to "16" as texts; QJsonObject orders keys as strings, so iteration gives
// "1", "10" to "16", then "2", and only lookup by key gives column order.
QJsonObject LinkExamToRow(const TLinkExamInfo& item) {
    QJsonObject row;
    row.insert("1"_L1, item.exam_key);
    row.insert("2"_L1, item.linkexam_key);
    row.insert("3"_L1, item.linkexam_code);
    row.insert("4"_L1, item.linkexam_name);
    row.insert("5"_L1, item.difficulty);
    row.insert("6"_L1, item.obj_option);
    row.insert("7"_L1, item.sbj_option);
    row.insert("8"_L1, item.des_option);
    row.insert("9"_L1, item.pat_name);
    row.insert("10"_L1, item.activity_id);
    row.insert("11"_L1, item.content_id);
    row.insert("12"_L1, item.exam_level);
    row.insert("13"_L1, item.stage_id);
    row.insert("14"_L1, item.obj_answer);
    row.insert("15"_L1, item.sbj_answer);
    row.insert("16"_L1, item.vx_lecture_key);
    return row;
}

// Builds a six-column row straight from a reply object, with an order of its own: here "1" is
// linkexam_key and "3" is exam_key, unlike LinkExamToRow.
QJsonObject LinkExamReplyToRow(const TJsonRef& reply) {
    QJsonObject row;
    row.insert("1"_L1, JsonInt(reply, "linkexam_key"));
    row.insert("2"_L1, JsonText(reply, "linkexam_code"));
    row.insert("3"_L1, JsonInt(reply, "exam_key"));
    row.insert("4"_L1, JsonInt(reply, "cl_key"));
    row.insert("5"_L1, JsonInt(reply, "pat_key"));
    row.insert("6"_L1, JsonText(reply, "difficulty"));
    return row;
}
