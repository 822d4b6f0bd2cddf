#include "model/Records.h"

#include "model/JsonRead.h"

using namespace Qt::StringLiterals;

std::unique_ptr<TCategoryInfo> ReadCategoryInfo(const QJsonObject& o) {
    auto r = std::make_unique<TCategoryInfo>();
    r->cl_key = JsonInt(o, "id"_L1);
    // An empty parent text means a top-level node.
    r->parent_key = JsonText(o, "parent"_L1).isEmpty() ? 0 : JsonInt(o, "parent"_L1);
    r->cl_name = JsonText(o, "text"_L1);
    if (const std::optional<QJsonObject> data = JsonObject(o, "data"_L1)) {
        r->depth = JsonInt(*data, "depth"_L1);
    }
    r->categ_status = JsonText(o, "state"_L1);
    r->munit_key = JsonInt(o, "munit_key"_L1);
    r->sunit_key = JsonInt(o, "sunit_key"_L1);
    r->punit_key = JsonInt(o, "punit_key"_L1);
    r->order = JsonInt(o, "block_order"_L1);
    r->outline = JsonText(o, "outline"_L1);
    r->comment = JsonText(o, "comment"_L1);
    return r;
}

std::unique_ptr<TExamInfo> ReadExamInfo(const QJsonObject& o) {
    auto r = std::make_unique<TExamInfo>();
    r->exam_key = JsonInt(o, "exam_key"_L1);
    r->examtext_key = JsonInt(o, "examtext_key"_L1);
    r->exam_name = JsonText(o, "exam_name"_L1);
    r->difficulty = JsonText(o, "difficulty"_L1);
    r->obj_option = JsonText(o, "obj_option"_L1);
    r->sbj_option = JsonText(o, "sbj_option"_L1);
    r->des_option = JsonText(o, "des_option"_L1);
    r->base_lecture = JsonInt(o, "base_lecture"_L1);
    r->hint_lecture = JsonInt(o, "hint_lecture"_L1);
    r->detail_lecture = JsonInt(o, "detail_lecture"_L1);
    r->obj_answer = JsonText(o, "obj_answer"_L1);
    r->sbj_answer = JsonText(o, "sbj_answer"_L1);
    r->create_datetime = JsonText(o, "create_datetime"_L1);
    r->twins_key = JsonInt(o, "twins_key"_L1);
    r->activity_id = JsonText(o, "activity_section_id"_L1);
    r->content_id = JsonText(o, "content_section_id"_L1);
    r->exam_level = JsonText(o, "exam_level"_L1);
    r->stage_id = JsonText(o, "stage_id"_L1);
    r->cl_key = JsonInt(o, "cl_key"_L1);
    return r;
}

std::unique_ptr<TExamTextInfo> ReadExamTextInfo(const QJsonObject& o) {
    auto r = std::make_unique<TExamTextInfo>();
    r->examtext_key = JsonInt(o, "examtext_key"_L1);
    return r;
}

std::unique_ptr<TLinkExamInfo> ReadLinkExamInfo(const QJsonObject& o) {
    auto r = std::make_unique<TLinkExamInfo>();
    r->exam_key = JsonInt(o, "exam_key"_L1);
    r->examtext_key = JsonInt(o, "examtext_key"_L1);
    r->linkexam_key = JsonInt(o, "linkexam_key"_L1);
    r->linkexam_code = JsonText(o, "linkexam_code"_L1);
    r->linkexam_name = JsonText(o, "linkexam_name"_L1);
    r->difficulty = JsonText(o, "difficulty"_L1);
    r->obj_option = JsonText(o, "obj_option"_L1);
    r->sbj_option = JsonText(o, "sbj_option"_L1);
    r->des_option = JsonText(o, "des_option"_L1);
    r->pat_key = JsonInt(o, "pat_key"_L1);
    r->pat_name = JsonText(o, "pat_name"_L1);
    r->activity_id = JsonText(o, "activity_section_id"_L1);
    r->content_id = JsonText(o, "content_section_id"_L1);
    r->exam_level = JsonText(o, "exam_level"_L1);
    r->stage_id = JsonText(o, "stage_id"_L1);
    r->obj_answer = JsonText(o, "obj_answer"_L1);
    r->sbj_answer = JsonText(o, "sbj_answer"_L1);
    r->vx_lecture_key = JsonInt(o, "vx_lecture_key"_L1);
    return r;
}

std::unique_ptr<TExamSetExamInfo> ReadExamSetExamInfo(const QJsonObject& o, qint32 sequenceNo) {
    auto r = std::make_unique<TExamSetExamInfo>();
    r->exam_key = JsonInt(o, "exam_key"_L1);
    r->examtext_key = JsonInt(o, "examtext_key"_L1);
    r->linkexam_key = JsonInt(o, "linkexam_key"_L1);
    r->linkexam_code = JsonText(o, "linkexam_code"_L1);
    r->linkexam_name = JsonText(o, "linkexam_name"_L1);
    r->pat_key = JsonInt(o, "pat_key"_L1);
    r->difficulty = JsonText(o, "difficulty"_L1);
    r->obj_option = JsonText(o, "obj_option"_L1);
    r->sbj_option = JsonText(o, "sbj_option"_L1);
    r->des_option = JsonText(o, "des_option"_L1);
    r->exam_no = JsonInt(o, "exam_no"_L1);
    if (r->exam_no == 0) {
        r->exam_no = sequenceNo;
    }
    r->exam_type = JsonText(o, "choice_exam_type"_L1);
    if (r->exam_type.isEmpty()) {
        r->exam_type = JsonText(o, "exam_type"_L1);
    }
    r->exam_point = JsonInt(o, "exam_point"_L1);
    return r;
}

std::unique_ptr<TLinkExamPatInfo> ReadLinkExamPatInfo(const QJsonObject& o) {
    auto r = std::make_unique<TLinkExamPatInfo>();
    r->pat_key = JsonInt(o, "pat_key"_L1);
    r->pat_name = JsonText(o, "pat_name"_L1);
    r->exam_cnt = JsonInt(o, "pat_exam_cnt"_L1);
    r->d4_exam_cnt = JsonInt(o, "d4_exam_cnt"_L1);
    r->d3_exam_cnt = JsonInt(o, "d3_exam_cnt"_L1);
    r->d2_exam_cnt = JsonInt(o, "d2_exam_cnt"_L1);
    r->d1_exam_cnt = JsonInt(o, "d1_exam_cnt"_L1);
    return r;
}

std::unique_ptr<TConceptInfo> ReadConceptInfo(const QJsonObject& o) {
    auto r = std::make_unique<TConceptInfo>();
    r->concept_key = JsonInt(o, "concept_key"_L1);
    r->concept_name = JsonText(o, "concept_name"_L1);
    r->make_user_key = JsonInt(o, "make_user_key"_L1);
    r->block_order = JsonInt(o, "block_order"_L1);
    r->create_datetime = JsonText(o, "create_datetime"_L1);
    r->image_cnt = JsonInt(o, "image_cnt"_L1);
    r->base_lecture = JsonInt(o, "base_lecture"_L1);
    r->detail_lecture = JsonInt(o, "detail_lecture"_L1);
    r->summary_lecture = JsonInt(o, "summary_lecture"_L1);
    r->cl_key = JsonInt(o, "cl_key"_L1);
    return r;
}

std::unique_ptr<TPatInfo> ReadPatInfo(const QJsonObject& o) {
    auto r = std::make_unique<TPatInfo>();
    r->pat_key = JsonInt(o, "pat_key"_L1);
    r->pat_name = JsonText(o, "pat_name"_L1);
    r->status = JsonText(o, "status"_L1);
    r->pat_type = JsonText(o, "pat_type"_L1);
    r->d1_linkexam_key = JsonInt(o, "d1_linkexam_key"_L1);
    r->d2_linkexam_key = JsonInt(o, "d2_linkexam_key"_L1);
    r->d3_linkexam_key = JsonInt(o, "d3_linkexam_key"_L1);
    r->d4_linkexam_key = JsonInt(o, "d4_linkexam_key"_L1);
    r->block_order = JsonInt(o, "block_order"_L1);
    return r;
}

std::unique_ptr<TCsInfo> ReadCsInfo(const QJsonObject& o) {
    auto r = std::make_unique<TCsInfo>();
    r->cs_key = JsonInt(o, "cs_key"_L1);
    r->cs_type = JsonText(o, "cs_type"_L1);
    r->solution_id = JsonText(o, "solution_id"_L1);
    r->company_key = JsonInt(o, "company_key"_L1);
    r->write_user_key = JsonInt(o, "write_user_key"_L1);
    r->write_user_type = JsonText(o, "write_user_type"_L1);
    r->write_user_name = JsonText(o, "write_user_name"_L1);
    r->cs_datetime = JsonText(o, "cs_datetime"_L1);
    r->cs_code = JsonText(o, "cs_code"_L1);
    r->cs_options = JsonText(o, "cs_options"_L1);
    r->cs_content = JsonText(o, "cs_content"_L1);
    r->cs_status = JsonText(o, "cs_status"_L1);
    r->proc_user_key = JsonInt(o, "proc_user_key"_L1);
    r->proc_user_name = JsonText(o, "proc_user_name"_L1);
    r->proc_datetime = JsonText(o, "proc_datetime"_L1);
    r->proc_content = JsonText(o, "proc_content"_L1);
    return r;
}

std::unique_ptr<TLectureInfo> ReadLectureInfo(const QJsonObject& o) {
    const qint32 key = JsonInt(o, "lecture_key"_L1);
    if (key <= 0) {
        return nullptr;
    }
    auto r = std::make_unique<TLectureInfo>();
    r->lecture_key = key;
    r->lecture_code = JsonText(o, "lecture_code"_L1);
    r->lecture_type = JsonText(o, "lecture_type"_L1);
    r->lecture_name = JsonText(o, "lecture_name"_L1);
    r->play_seconds = JsonInt(o, "play_seconds"_L1);
    r->status = JsonText(o, "status"_L1);
    r->lecture_level = JsonText(o, "lecture_level"_L1);
    r->content_key = JsonInt(o, "content_key"_L1);
    r->content_type = JsonText(o, "content_type"_L1);
    r->manager_name = JsonText(o, "manager_name"_L1);
    r->make_user_key = JsonInt(o, "make_user_key"_L1);
    r->make_user_name = JsonText(o, "make_user_name"_L1);
    r->request_datetime = JsonText(o, "request_datetime"_L1);
    r->update_datetime = JsonText(o, "update_datetime"_L1);
    r->order_no = JsonInt(o, "order_no"_L1);
    return r;
}

std::unique_ptr<TStudyBookInfo> ReadStudyBookInfo(const QJsonObject& o) {
    auto r = std::make_unique<TStudyBookInfo>();
    r->studybook_key = JsonInt(o, "studybook_key"_L1);
    r->studybook_code = JsonText(o, "studybook_code"_L1);
    r->studybook_name = JsonText(o, "studybook_name"_L1);
    r->studybook_type = JsonText(o, "studybook_type"_L1);
    r->series = JsonText(o, "series"_L1);
    r->block_order = JsonInt(o, "block_order"_L1);
    r->grade_id = JsonText(o, "grade_id"_L1);
    r->semester_id = JsonText(o, "semester_id"_L1);
    r->revise_id = JsonText(o, "revise_id"_L1);
    r->totaldiff_id = JsonText(o, "totaldiff_id"_L1);
    r->status = JsonText(o, "status"_L1);
    r->cl_key = JsonInt(o, "cl_key"_L1);
    r->stage_id = JsonText(o, "stage_id"_L1);
    r->cover_file_key = JsonInt(o, "cover_file_key"_L1);
    return r;
}

std::unique_ptr<TFormatFileInfo> ReadFormatFileInfo(const QJsonObject& o) {
    auto r = std::make_unique<TFormatFileInfo>();
    r->file_key = JsonInt(o, "file_key"_L1);
    r->file_name = JsonText(o, "file_name"_L1);
    r->chapter_type_id = JsonText(o, "chapter_type_id"_L1);
    r->stage_id = JsonText(o, "stage_id"_L1);
    r->description = JsonText(o, "description"_L1);
    r->block_order = JsonInt(o, "block_order"_L1);
    return r;
}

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

std::unique_ptr<TExamInfo> CopyExamInfo(const TExamInfo& s) {
    auto r = std::make_unique<TExamInfo>(s);
    r->exam_frame = nullptr;
    r->create_datetime.clear();
    return r;
}

std::unique_ptr<TLinkExamInfo> CopyLinkExamInfo(const TLinkExamInfo& s) {
    auto r = std::make_unique<TLinkExamInfo>(s);
    r->linkexam_frame = nullptr;
    return r;
}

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

std::unique_ptr<TExamSetInfo> CopyExamSetInfo(const TExamSetInfo& s) {
    auto r = std::make_unique<TExamSetInfo>(s);
    r->examset_type.clear();
    return r;
}

std::unique_ptr<TDiagInfo> CopyDiagInfo(const TDiagInfo& s) { return std::make_unique<TDiagInfo>(s); }

std::unique_ptr<TVxCategInfo> CopyVxCategInfo(const TVxCategInfo& s) { return std::make_unique<TVxCategInfo>(s); }

std::unique_ptr<TVxPatCategInfo> CopyVxPatCategInfo(const TVxPatCategInfo& s) {
    return std::make_unique<TVxPatCategInfo>(s);
}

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
    if (s.obj_option == "D"_L1) {
        r->exam_type = u"obj"_s;
    } else if (s.sbj_option == "D"_L1) {
        r->exam_type = u"sbj"_s;
    } else if (s.des_option == "D"_L1) {
        r->exam_type = u"des"_s;
    }
    return r;
}

QJsonObject ExamSetExamToJson(const TExamSetExamInfo& item) {
    QJsonObject o;
    o.insert("exam_key"_L1, item.exam_key);
    o.insert("examtext_key"_L1, item.examtext_key);
    o.insert("linkexam_key"_L1, item.linkexam_key);
    o.insert("linkexam_code"_L1, item.linkexam_code);
    o.insert("linkexam_name"_L1, item.linkexam_name);
    o.insert("pat_key"_L1, item.pat_key);
    o.insert("difficulty"_L1, item.difficulty);
    o.insert("obj_option"_L1, item.obj_option);
    o.insert("sbj_option"_L1, item.sbj_option);
    o.insert("des_option"_L1, item.des_option);
    o.insert("exam_no"_L1, item.exam_no);
    o.insert("exam_type"_L1, item.exam_type);
    o.insert("exam_point"_L1, item.exam_point);
    return o;
}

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

QJsonObject LinkExamReplyToRow(const QJsonObject& reply) {
    QJsonObject row;
    row.insert("1"_L1, JsonInt(reply, "linkexam_key"_L1));
    row.insert("2"_L1, JsonText(reply, "linkexam_code"_L1));
    row.insert("3"_L1, JsonInt(reply, "exam_key"_L1));
    row.insert("4"_L1, JsonInt(reply, "cl_key"_L1));
    row.insert("5"_L1, JsonInt(reply, "pat_key"_L1));
    row.insert("6"_L1, JsonText(reply, "difficulty"_L1));
    return row;
}
