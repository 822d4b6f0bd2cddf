/*
 * Turns a link exam's records into the plain values the school service and the Pelcra question
 * bank are sent: answer kind and text, difficulty and activity codes, upload field lists,
 * converter file paths and request bodies. VxAnswerOf feeds both VxLectureFields and
 * PelcraLectureInfo, so both services get the same answer for an item. The path and field helpers
 * are all keyed by the school key, which SchoolKeyOf reads from a lecture upload's reply.
 * ExplainHeightOf and SchoolKeyOf share one parsing rule: trimmed text that IsDecimal accepts and
 * that converts, otherwise 0.
 */
#include "tools/sync/SyncRules.h"

#include "model/OrderedJson.h"
#include "model/TextUtils.h"
#include "store/Addressing.h"

#include <limits>

using namespace Qt::StringLiterals;

// The checks run in priority order. An objective option of "D" wins even when the short-answer
// option is also "D". Otherwise any short-answer option other than "D" gives kind 3, so obj "N"
// with sbj "Y" yields the fixed descriptive text.
TVxAnswer VxAnswerOf(const TExamInfo& exam) {
    if (exam.obj_option == u"D"_s) {
        return {1, exam.obj_answer};
    }
    if (exam.sbj_option != u"D"_s) {
        return {3, QString::fromUtf8(kDescriptiveAnswerText)};
    }
    return {2, exam.sbj_answer};
}

// The school scale has three steps. "d2", an empty value and any unknown value all fall to 1.
int SchoolDifficulty(const QString& difficulty) {
    if (difficulty == u"d3"_s) {
        return 2;
    }
    if (difficulty == u"d4"_s) {
        return 3;
    }
    return 1;
}

// The Pelcra scale runs the other way and has four steps: "d2" gives 3 down to "d4" giving 1.
// Anything else, including empty, gives 4.
int PelcraDifficulty(const QString& difficulty) {
    if (difficulty == u"d2"_s) {
        return 3;
    }
    if (difficulty == u"d3"_s) {
        return 2;
    }
    if (difficulty == u"d4"_s) {
        return 1;
    }
    return 4;
}

int PelcraActivity(const QString& activityId) {
    if (activityId == u"ihe"_s) {
        return 1325;
    }
    if (activityId == u"munje"_s) {
        return 1326;
    }
    if (activityId == u"chulon"_s) {
        return 1327;
    }
    return 1324;
}

// The comparison is strict, so a height of exactly 80 is "INACTIVE" and 81 is "ACTIVE". A negative
// height also gives "INACTIVE".
QString ExplainLectureState(qint64 explainHeight) {
    if (explainHeight == 0) {
        return u"NONE"_s;
    }
    return explainHeight > 80 ? u"ACTIVE"_s : u"INACTIVE"_s;
}

// Trimming lets an answer such as "480\n" count as 480. Text that IsDecimal refuses gives 0, and a
// failed conversion (for example an overflowing number) also gives 0.
qint64 ExplainHeightOf(const QString& answer) {
    const QString text = answer.trimmed();
    if (!IsDecimal(text)) {
        return 0;
    }
    bool ok = false;
    const qint64 height = text.toLongLong(&ok);
    return ok ? height : 0;
}

// Each field is a "name=value" string. lecture_key and block_order are always 0 here, and the
// answer kind and text come from one VxAnswerOf call so they stay paired.
QStringList VxLectureFields(const TExamInfo& exam, const TVxCategInfo& category) {
    const TVxAnswer answer = VxAnswerOf(exam);
    return {
        u"lecture_key=%1"_s.arg(0),
        u"exam_type=%1"_s.arg(VxFixed::ExamType),
        u"make_school_key=%1"_s.arg(VxFixed::SchoolKey),
        u"make_teacher_key=%1"_s.arg(VxFixed::TeacherKey),
        u"cl1=%1"_s.arg(category.cl1),
        u"cl2=%1"_s.arg(category.cl2),
        u"cl3=%1"_s.arg(category.cl3),
        u"cl4=%1"_s.arg(category.cl4),
        u"lecture_name="_s + exam.exam_name,
        u"lecture_type=%1"_s.arg(VxFixed::LectureType),
        u"play_seconds=%1"_s.arg(VxFixed::PlaySeconds),
        u"answer="_s + answer.text,
        u"answer_type=%1"_s.arg(answer.kind),
        u"difficulty=%1"_s.arg(SchoolDifficulty(exam.difficulty)),
        u"block_order=%1"_s.arg(0),
    };
}

// With school key 1234 and preview set, the fields are "lecture_key=1234", "make_school_key=1",
// "exam_type=1" and "lecture_type=2". Without preview only the first two are sent.
QStringList VxItemFields(qint32 schoolKey, bool preview) {
    QStringList fields = {u"lecture_key=%1"_s.arg(schoolKey), u"make_school_key=%1"_s.arg(VxFixed::SchoolKey)};
    if (preview) {
        fields << u"exam_type=%1"_s.arg(VxFixed::ExamType) << u"lecture_type=%1"_s.arg(VxFixed::LectureType);
    }
    return fields;
}

QString VxExamDocumentPath(const TFolderLayout& layout, qint32 schoolKey) {
    return layout.GetVxExamFolder(schoolKey) + u"/%1.ryh"_s.arg(schoolKey);
}

QString VxPreviewPath(const TFolderLayout& layout, qint32 schoolKey) {
    // The key is zero-padded to nine digits, so key 1234 gives "B000001234.png".
    return layout.GetVxExamFolder(schoolKey) + u"/B%1.png"_s.arg(schoolKey, 9, 10, QLatin1Char('0'));
}

QString VxExamImagePath(const TFolderLayout& layout, qint32 schoolKey) {
    return layout.GetVxExamFolder(schoolKey) + u"/%1.zip"_s.arg(schoolKey);
}

QString VxExplainImagePath(const TFolderLayout& layout, qint32 schoolKey) {
    // Pictures are bucketed by the key's thousands under the "brenwick" data root: key 12345 gives
    // "itempool/12/12345-explain.png".
    return layout.GetDataRoot(u"brenwick"_s) + u"/itempool/%1/%2-explain.png"_s.arg(schoolKey / 1000).arg(schoolKey);
}

QString VxUploadLecturePath(const TFolderLayout& layout) {
    return layout.GetVxUploadFolder() + u'/' + GetLectureFileName(u"exam"_s, VxFixed::UploadLectureKey);
}

// A null exam is replaced by a default TExamInfo, so the text is still built with empty names,
// difficulty 4, activity 1324 and answer kind 3. The answer is combined as "kind|_|text": kind 1
// with answer "3" becomes "1|_|3".
QString PelcraLectureInfo(const TSyncItem& item, const TVxMetaInfo& meta) {
    const TExamInfo empty;
    const TExamInfo& exam = item.exam ? *item.exam : empty;
    const TVxAnswer answer = VxAnswerOf(exam);
    const TVxCategInfo& c = meta.categ_info;
    const TVxPatCategInfo& p = meta.pat_info;
    return TOrderedJson::Object({
                                    {u"lecture_key"_s, item.school_key},
                                    {u"lecture_name"_s, exam.exam_name},
                                    {u"play_seconds"_s, VxFixed::PlaySeconds},
                                    {u"answer"_s, u"%1|_|%2"_s.arg(answer.kind).arg(answer.text)},
                                    {u"answer_type"_s, answer.kind},
                                    {u"cl1"_s, c.cl1},
                                    {u"cl2"_s, c.cl2},
                                    {u"cl3"_s, c.cl3},
                                    {u"cl4"_s, c.cl4},
                                    {u"difficulty"_s, PelcraDifficulty(exam.difficulty)},
                                    {u"activity_id"_s, PelcraActivity(exam.activity_id)},
                                    {u"grade_no"_s, p.grade_no},
                                    {u"subject_no"_s, p.subject_no},
                                    {u"useterm"_s, 1},
                                    {u"book_no"_s, p.book_no},
                                    {u"bunit_no"_s, p.bunit_no},
                                    {u"munit_no"_s, p.munit_no},
                                    {u"lunit_no"_s, p.lunit_no},
                                    {u"pat_no"_s, p.pat_no},
                                    {u"explain_lecture"_s, meta.explain_lecture},
                                    {u"obj_option"_s, exam.obj_option},
                                    {u"sbj_option"_s, exam.sbj_option},
                                    {u"des_option"_s, exam.des_option},
                                    {u"obj_answer"_s, exam.obj_answer},
                                    {u"sbj_answer"_s, exam.sbj_answer},
                                    {u"examtext_key"_s, exam.examtext_key},
                                })
        .ToText();
}

// Each pair becomes one object in examArray, in the order given. An empty vector gives an empty
// array.
QString SyncListBody(const std::vector<std::pair<qint32, qint32>>& examAndLinkExamKeys) {
    TOrderedJson array = TOrderedJson::Array();
    for (const auto& [examKey, linkexamKey] : examAndLinkExamKeys) {
        array.Append(TOrderedJson::Object({{u"exam_key"_s, examKey}, {u"linkexam_key"_s, linkexamKey}}));
    }
    return TOrderedJson::Object({{u"examArray"_s, std::move(array)}}).ToText();
}

// exam_array always holds exactly one entry, pairing the link exam key with its school key.
QString AddLinkExamSyncBody(qint32 userKey, qint32 linkexamKey, qint32 schoolKey) {
    return TOrderedJson::Object(
               {{u"user_key"_s, userKey},
                {u"exam_array"_s, TOrderedJson::Array({TOrderedJson::Object({{u"linkexam_key"_s, linkexamKey},
                                                                               {u"vx_lecture_key"_s, schoolKey}})})}})
        .ToText();
}

// The upper bound keeps the cast from overflowing. "0", "abc" and "3000000000" all give 0.
qint32 SchoolKeyOf(const QString& replyValue) {
    const QString text = replyValue.trimmed();
    if (!IsDecimal(text)) {
        return 0;
    }
    bool ok = false;
    const qint64 key = text.toLongLong(&ok);
    return ok && key > 0 && key <= std::numeric_limits<qint32>::max() ? static_cast<qint32>(key) : 0;
}
