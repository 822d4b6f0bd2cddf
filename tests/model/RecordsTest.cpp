/*
 * Tests the Read* functions that turn reply objects into record structs, the Copy* functions that
 * duplicate records, and the conversions from link exams to exam-set items, JSON and spreadsheet
 * rows. The readers accept numbers written as text. They turn null, or the text "NULL", into "-"
 * for text members and 0 for numbers. They throw TReplyFormatError when a member or list element
 * has the wrong shape. Doc, from JsonFixture, parses each literal before a reader sees its root.
 */
#include "JsonFixture.h"
#include "model/JsonRead.h"
#include "model/Records.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Readers, CategoryNode) {
    // "id" and "sunit_key" arrive as text and "munit_key" as a number, and all are read as
    // numbers. The depth comes from the nested "data" object.
    auto full = ReadCategoryInfo(Doc(R"({"id":"31","parent":"7","text":"1. 수와 연산","data":{"depth":2},
        "state":"open","munit_key":5,"sunit_key":"6","punit_key":7,"block_order":3,"outline":null,"comment":"c"})").root());
    EXPECT_EQ(full->cl_key, 31);
    EXPECT_EQ(full->parent_key, 7);
    EXPECT_EQ(full->cl_name, "1. 수와 연산");
    EXPECT_EQ(full->depth, 2);
    EXPECT_EQ(full->categ_status, "open");
    EXPECT_EQ(full->sunit_key, 6);
    EXPECT_EQ(full->order, 3);
    // A null outline is read as "-", not as empty text.
    EXPECT_EQ(full->outline, "-");
    // No reply member sets load_category, so the reader leaves it false.
    EXPECT_FALSE(full->load_category);

    // An empty "parent" text gives parent key 0, and a missing "data" object gives depth 0.
    auto bare = ReadCategoryInfo(Doc(R"({"id":"4","parent":"","text":"루트"})").root());
    EXPECT_EQ(bare->depth, 0);
    EXPECT_EQ(bare->parent_key, 0);

    // A "data" member that is text rather than an object is a format error, not a fallback to
    // depth 0.
    EXPECT_THROW(ReadCategoryInfo(Doc(R"({"id":"4","data":"depth 2"})").root()), TReplyFormatError);
}

TEST(Readers, ExamNullsAndNumbersAsText) {
    auto exam = ReadExamInfo(Doc(R"({"exam_key":"1234","examtext_key":55,"exam_name":"문항",
        "difficulty":"d3","obj_option":"D","sbj_option":"N","des_option":"Y","twins_key":null,
        "exam_level":null,"activity_section_id":"NULL","content_section_id":"yonsan","cl_key":"9"})").root());
    EXPECT_EQ(exam->exam_key, 1234);
    EXPECT_EQ(exam->examtext_key, 55);
    // The two nulls are handled differently by type: the numeric twins_key becomes 0, while the
    // text exam_level becomes "-". The literal text "NULL" for activity_section_id is also read as
    // "-".
    EXPECT_EQ(exam->twins_key, 0);
    EXPECT_EQ(exam->exam_level, "-");
    EXPECT_EQ(exam->activity_id, "-");
    EXPECT_EQ(exam->content_id, "yonsan");
    EXPECT_EQ(exam->cl_key, 9);
    // create_datetime and exam_frame are never filled from the reply, so they keep their defaults.
    EXPECT_EQ(exam->create_datetime, "");
    EXPECT_EQ(exam->exam_frame, nullptr);
}

TEST(Readers, ExamSetItemFallbacks) {
    // With no "exam_no" in the reply, the second argument (7) is used. With no choice_exam_type,
    // exam_type is taken as it stands.
    auto fallback = ReadExamSetExamInfo(Doc(R"({"exam_key":1,"exam_type":"sbj"})").root(), 7);
    EXPECT_EQ(fallback->exam_no, 7);
    EXPECT_EQ(fallback->exam_type, "sbj");
    // The reply's own "exam_no" text "3" wins over the argument, and choice_exam_type "des" wins
    // over exam_type "sbj".
    auto own = ReadExamSetExamInfo(Doc(R"({"exam_no":"3","choice_exam_type":"des","exam_type":"sbj"})").root(), 7);
    EXPECT_EQ(own->exam_no, 3);
    EXPECT_EQ(own->exam_type, "des");
}

TEST(Readers, LectureWithoutKeyIsSkipped) {
    // The first element has key 0 and the third has none, so both are dropped and one record is
    // left.
    const TJsonDoc list = Doc(R"([{"lecture_key":0},{"lecture_key":"12","lecture_type":"c-ryx"},{}])");
    const auto lectures = ReadRecordList<TLectureInfo>(list.root(), ReadLectureInfo);
    ASSERT_EQ(lectures.size(), 1u);
    EXPECT_EQ(lectures[0]->lecture_key, 12);
    EXPECT_EQ(lectures[0]->lecture_type, "c-ryx");
    // An element that is not an object throws, rather than being skipped like a keyless record.
    EXPECT_THROW(ReadRecordList<TLectureInfo>(Doc("[1]").root(), ReadLectureInfo),
                 TReplyFormatError);
}

TEST(Readers, OtherRecordsReadTheirMembers) {
    // The reply's "pat_exam_cnt" is read into exam_cnt.
    auto pat = ReadLinkExamPatInfo(Doc(R"({"pat_key":3,"pat_name":"유형","pat_exam_cnt":9,"d4_exam_cnt":1})").root());
    EXPECT_EQ(pat->exam_cnt, 9);
    EXPECT_EQ(pat->d4_exam_cnt, 1);
    // vx_lecture_key arrives as text "77" and is read as a number.
    auto link = ReadLinkExamInfo(Doc(R"({"linkexam_key":8,"activity_section_id":"a","vx_lecture_key":"77"})").root());
    EXPECT_EQ(link->linkexam_key, 8);
    EXPECT_EQ(link->activity_id, "a");
    EXPECT_EQ(link->vx_lecture_key, 77);
    auto book = ReadStudyBookInfo(Doc(R"({"studybook_key":2,"cover_file_key":"5","series":null})").root());
    EXPECT_EQ(book->cover_file_key, 5);
    EXPECT_EQ(book->series, "-");
    auto cs = ReadCsInfo(Doc(R"({"cs_key":4,"cs_status":"hold","proc_user_key":"2"})").root());
    EXPECT_EQ(cs->cs_status, "hold");
    EXPECT_EQ(cs->proc_user_key, 2);
    EXPECT_EQ(ReadExamTextInfo(Doc(R"({"examtext_key":"55"})").root())->examtext_key, 55);
}

TEST(Copies, LeaveOutWhatTheyMust) {
    TExamInfo exam;
    exam.exam_key = 5;
    exam.exam_name = "x";
    exam.create_datetime = "2026-01-01";
    // Any non-null value works here, because the test only checks that the copy comes back with
    // nullptr.
    exam.exam_frame = reinterpret_cast<TFrameExam*>(0x1);
    // The copy keeps the key and the name but resets create_datetime and exam_frame to their
    // defaults.
    auto examCopy = CopyExamInfo(exam);
    EXPECT_EQ(examCopy->exam_key, 5);
    EXPECT_EQ(examCopy->exam_name, "x");
    EXPECT_EQ(examCopy->create_datetime, "");
    EXPECT_EQ(examCopy->exam_frame, nullptr);

    TExamSetInfo set;
    set.examset_type = "unit";
    set.examset_key = 9;
    // examset_type is not carried into the copy, while the key is.
    auto setCopy = CopyExamSetInfo(set);
    EXPECT_EQ(setCopy->examset_type, "");
    EXPECT_EQ(setCopy->examset_key, 9);

    TConceptInfo concept_;
    concept_.concept_key = 3;
    concept_.order_no = 4;
    // order_no is reset to 0 in the copy.
    EXPECT_EQ(CopyConceptInfo(concept_)->order_no, 0);

    TCsInfo cs;
    cs.comment_cnt = 5;
    cs.cs_content = "내용";
    auto csCopy = CopyCsInfo(cs);
    // comment_cnt is reset to 0, while the content text is kept.
    EXPECT_EQ(csCopy->comment_cnt, 0);
    EXPECT_EQ(csCopy->cs_content, "내용");

    TCategoryInfo node;
    node.cl_key = 1;
    node.munit_key = 2;
    node.outline = "o";
    node.order = 6;
    node.load_category = true;
    // munit_key and outline are reset, while order and load_category are kept.
    auto nodeCopy = CopyCategoryInfo(node);
    EXPECT_EQ(nodeCopy->munit_key, 0);
    EXPECT_EQ(nodeCopy->outline, "");
    EXPECT_EQ(nodeCopy->order, 6);
    EXPECT_TRUE(nodeCopy->load_category);
}

TEST(Conversions, LinkExamToExamSetItemPicksTheUsedAnswerKind) {
    struct Case {
        const char* obj;
        const char* sbj;
        const char* des;
        const char* type;
    } cases[] = {{"D", "D", "D", "obj"}, {"Y", "D", "N", "sbj"}, {"N", "Y", "D", "des"}, {"Y", "Y", "N", ""}};
    for (const Case& c : cases) {
        TLinkExamInfo link;
        link.exam_key = 1;
        link.linkexam_key = 2;
        link.linkexam_code = "L-2";
        link.pat_key = 3;
        link.obj_option = c.obj;
        link.sbj_option = c.sbj;
        link.des_option = c.des;
        auto item = LinkExamToExamSetExam(link);
        EXPECT_EQ(item->exam_type, c.type);
        EXPECT_EQ(item->linkexam_code, "L-2");
        EXPECT_EQ(item->pat_key, 3);
        // The conversion never numbers the item, so exam_no stays 0.
        EXPECT_EQ(item->exam_no, 0);
    }
}

TEST(Conversions, JsonAndSpreadsheetRows) {
    // Only four members are set, yet the JSON below carries all thirteen, with 0 or empty text for
    // the others.
    TExamSetExamInfo item;
    item.exam_key = 1;
    item.linkexam_name = "이름";
    item.exam_no = 4;
    item.exam_type = "obj";
    // The members in the order the server reads them.
    EXPECT_EQ(ExamSetExamToJson(item).ToText(),
              R"({"exam_key":1,"examtext_key":0,"linkexam_key":0,"linkexam_code":"","linkexam_name":"이름",)"
              R"("pat_key":0,"difficulty":"","obj_option":"","sbj_option":"","des_option":"","exam_no":4,)"
              R"("exam_type":"obj","exam_point":0})");

    TLinkExamInfo link;
    link.exam_key = 10;
    link.linkexam_key = 20;
    link.pat_name = "유형";
    link.vx_lecture_key = 30;
    // The row is keyed by column numbers written as text, "1" to "16". For example, exam_key goes
    // to column 1, pat_name to 9 and vx_lecture_key to 16.
    const QJsonObject row = LinkExamToRow(link);
    EXPECT_EQ(row.size(), 16);
    EXPECT_EQ(row.value("1"_L1).toInt(), 10);
    EXPECT_EQ(row.value("2"_L1).toInt(), 20);
    EXPECT_EQ(row.value("9"_L1).toString(), "유형");
    EXPECT_EQ(row.value("16"_L1).toInt(), 30);

    // The reply row is built from raw reply JSON, so "linkexam_key" as text "5" still reads back
    // as the number 5 in column 1.
    const QJsonObject replyRow = LinkExamReplyToRow(
        Doc(R"({"linkexam_key":"5","linkexam_code":"C","exam_key":6,"cl_key":7,"pat_key":8,"difficulty":"d2"})").root());
    EXPECT_EQ(replyRow.value("1"_L1).toInt(), 5);
    EXPECT_EQ(replyRow.value("2"_L1).toString(), "C");
    EXPECT_EQ(replyRow.value("4"_L1).toInt(), 7);
    EXPECT_EQ(replyRow.value("6"_L1).toString(), "d2");
}
