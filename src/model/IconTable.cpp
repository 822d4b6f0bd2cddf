/*
 * Builds, once, the fixed table of icon lists, holding for each TIconListId a name, a folder and
 * the ordered picture names. Several lists are generated from a base list by adding a prefix or a
 * "_d"/"_r" suffix. IconListSpecs hands out the whole table in enum order, and IconListSpec finds
 * one list by using its id as the array index, so each entry in BuildSpecs must sit at the
 * position of its own id.
 */
#include "model/IconTable.h"

namespace {

// "a", "b" -> "a", "b", "a_d", "b_d": a list followed by its greyed states.
QStringList WithSuffix(const QStringList& names, const QString& suffix) {
    // The input order is kept, so a name's position in the result matches its position in names.
    QStringList out;
    for (const QString& name : names) {
        out << name + suffix;
    }
    return out;
}

// Works like WithSuffix but puts the text in front: {"active"} with "b_" gives {"b_active"}.
QStringList WithPrefix(const QStringList& names, const QString& prefix) {
    QStringList out;
    for (const QString& name : names) {
        out << prefix + name;
    }
    return out;
}

// The plain names come first and their "_d" forms after, so for n names the greyed form of name i
// sits at index n + i; the seven levels become fourteen entries.
QStringList WithGreyed(const QStringList& names) { return names + WithSuffix(names, QStringLiteral("_d")); }

std::array<TIconListSpec, kIconListCount> BuildSpecs() {
    using I = TIconListId;
    const QStringList levels = {"hh", "hl", "mh", "mm", "ml", "lh", "ll"};
    // Each of these four names yields twelve entries below: the four plain names, then the four
    // with "_d", then the four with "_r".
    const QStringList difButtons = {"b_dif1", "b_dif2", "b_dif3", "b_dif4"};
    const QStringList difs = {"dif1", "dif2", "dif3", "dif4"};
    // The status lists get the "b_" prefix before they are greyed, giving "b_active" …
    // "b_inactive" followed by "b_active_d" … "b_inactive_d".
    const QStringList lectureStatuses = {"active", "request", "created", "none", "inactive"};
    const QStringList reportStatuses = {"writed", "inprocess", "hold", "sendback", "complete"};
    // Entries are listed in TIconListId order, and nothing here checks that order; an entry placed
    // out of order would be returned by IconListSpec for a different id. Within a list the order
    // matters too, since codes find their icon by position.
    return {{
        {I::ImgCardActions, "ImgCardActions", "common", {"del_icon", "view_icon", "change_icon"}},
        {I::ImgDeleteButton, "ImgDeleteButton", "common", {"b_del", "b_del_d"}},
        {I::ImgViewButton, "ImgViewButton", "common", {"b_view", "b_view_d"}},
        {I::ImgLevel, "ImgLevel", "common", WithGreyed(levels)},
        {I::ImgPageArrows, "ImgPageArrows", "common", {"prev", "next", "prev_n", "next_n"}},
        {I::ImgAnswerKind, "ImgAnswerKind", "exam",
         {"obj_d", "obj_y", "obj_n", "sbj_d", "sbj_y", "sbj_n", "des_d", "des_y", "des_n", "obj_d_c", "obj_y_c",
          "sbj_d_c", "sbj_y_c", "des_d_c", "des_y_c"}},
        {I::ImgAnswerCount, "ImgAnswerCount", "exam",
         {"obj_cnt_c", "sbj_cnt_c", "des_cnt_c", "obj_cnt_d", "sbj_cnt_d", "des_cnt_d"}},
        {I::ImgDifficultyButton, "ImgDifficultyButton", "exam",
         difButtons + WithSuffix(difButtons, "_d") + WithSuffix(difButtons, "_r")},
        {I::ImgDifficulty, "ImgDifficulty", "exam", difs + WithSuffix(difs, "_d") + WithSuffix(difs, "_r")},
        {I::ImgLectureNav, "ImgLectureNav", "exam", {"prevlec_n", "prevlec_y", "nextlec_n", "nextlec_y"}},
        {I::ImgNumbers, "ImgNumbers", "exam", {"1", "2", "3", "4", "5", "1_c", "2_c", "3_c", "4_c", "5_c"}},
        {I::ImgContentTypeButton, "ImgContentTypeButton", "lecture", {"b_concept", "b_exam", "b_concept_d", "b_exam_d"}},
        {I::ImgContentType, "ImgContentType", "lecture", {"concept", "exam"}},
        {I::ImgLectureTypeButton, "ImgLectureTypeButton", "lecture", WithGreyed({"b_mp4", "b_ryx", "b_img"})},
        {I::ImgLectureType, "ImgLectureType", "lecture", WithGreyed({"mp4", "ryx", "img"})},
        {I::ImgLectureStatusButton, "ImgLectureStatusButton", "lecture",
         WithGreyed(WithPrefix(lectureStatuses, "b_"))},
        {I::ImgLectureStatus, "ImgLectureStatus", "lecture", WithGreyed(lectureStatuses)},
        {I::ImgPatType, "ImgPatType", "pat", WithGreyed({"base", "app", "adv", "other"})},
        {I::ImgCategory, "ImgCategory", "categ", {"close", "open"}},
        {I::ImgReportStatusButton, "ImgReportStatusButton", "report", WithGreyed(WithPrefix(reportStatuses, "b_"))},
        {I::ImgReportStatus, "ImgReportStatus", "report", WithGreyed(reportStatuses)},
        {I::ImgReportUserStatus, "ImgReportUserStatus", "report",
         {"u_writed", "u_inprocess", "u_hold", "u_sendback", "u_complete"}},
        {I::ImgConceptLectureKind, "ImgConceptLectureKind", "lecture", WithGreyed({"b_base", "b_detail", "b_summary"})},
        {I::ImgExamLectureKind, "ImgExamLectureKind", "lecture", WithGreyed({"b_base", "b_detail", "b_hint"})},
        {I::ImgExamSetType, "ImgExamSetType", "examset", WithGreyed({"unit", "daily"})},
        {I::ImgDiagSection, "ImgDiagSection", "diag", {"activity", "content"}},
        {I::ImgSync, "ImgSync", "linkexam", {"sync_n", "sync_y"}},
        {I::ImgBookPartButton, "ImgBookPartButton", "studybook",
         {"b_cover", "b_index", "b_inside", "b_unit", "b_answer", "b_sunit", "b_unit-test"}},
        {I::ImgSectionButton, "ImgSectionButton", "studybook",
         {"b_sec_concept", "b_sec_exam", "b_sec_test", "b_sec_memo", "b_add_concept", "b_add_exam"}},
        {I::ImgMemoButton, "ImgMemoButton", "studybook", {"b_memo"}},
        {I::ImgBookPart, "ImgBookPart", "studybook", {"cover", "index", "writing", "chapter", "section", "answer", "memo"}},
        {I::ImgBookStatus, "ImgBookStatus", "studybook", {"b_active", "b_create", "b_complete", "b_inactive"}},
        {I::ImgColors, "ImgColors", "examset",
         {"color_1", "color_2", "color_3", "color_4", "color_5", "color_6", "color_7", "color_8", "check"}},
    }};
}

} // namespace

const std::array<TIconListSpec, kIconListCount>& IconListSpecs() {
    // Built on the first call only; a function-local static is initialised once even when first
    // calls run at the same time, and later calls return the same array.
    static const std::array<TIconListSpec, kIconListCount> specs = BuildSpecs();
    return specs;
}

// The id's enum value serves as the index, which holds because BuildSpecs lists the entries in
// enum order.
const TIconListSpec& IconListSpec(TIconListId id) { return IconListSpecs()[static_cast<size_t>(id)]; }
