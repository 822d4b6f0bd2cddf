/*
 * Checks the sync's pure rules with no server. These are how an exam's offered answer types pick
 * the answer kind and text, how difficulty and activity names map to each service's numbers, how
 * the converter's height answer becomes an explanation state, how a school key is parsed, and what
 * field lists and JSON bodies are built, in the order the services expect.
 */
#include "tools/sync/SyncRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fixed key 5001, text key 77, objective answer "3" and subjective answer "1/2", so each
// expectation below can name the values it should carry.
TExamInfo Exam(const QString& obj, const QString& sbj, const QString& difficulty = u"d1"_s) {
    TExamInfo exam;
    exam.exam_key = 5001;
    exam.examtext_key = 77;
    exam.exam_name = u"분수의 덧셈"_s;
    exam.obj_option = obj;
    exam.sbj_option = sbj;
    exam.des_option = u"N"_s;
    exam.obj_answer = u"3"_s;
    exam.sbj_answer = u"1/2"_s;
    exam.difficulty = difficulty;
    return exam;
}

} // namespace

TEST(SyncRules, AnswerKindAndTextFollowTheOfferedTypes) {
    const QString fixed = QString::fromUtf8(kDescriptiveAnswerText);
    struct Case {
        QString obj, sbj;
        int kind;
        QString text;
    } cases[] = {
        {u"D"_s, u"D"_s, 1, u"3"_s},  // objective wins
        {u"N"_s, u"D"_s, 2, u"1/2"_s},
        {u"Y"_s, u"Y"_s, 3, fixed},  // neither is the default type
        {u"N"_s, u"N"_s, 3, fixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.obj + c.sbj).toStdString());
        // "D" on the objective side gives kind 1 and the objective answer. "D" only on the
        // subjective side gives kind 2 and the subjective answer. Anything else gives kind 3 with
        // the fixed descriptive text, "Y" included.
        const TVxAnswer answer = VxAnswerOf(Exam(c.obj, c.sbj));
        EXPECT_EQ(answer.kind, c.kind);
        EXPECT_EQ(answer.text, c.text);
    }
}

TEST(SyncRules, DifficultyActivityAndExplanationMappings) {
    struct Case {
        QString difficulty;
        int school, pelcra;
    } difficulties[] = {{u"d1"_s, 1, 4}, {u"d2"_s, 1, 3}, {u"d3"_s, 2, 2}, {u"d4"_s, 3, 1}, {u""_s, 1, 4}};
    for (const Case& c : difficulties) {
        EXPECT_EQ(SchoolDifficulty(c.difficulty), c.school) << c.difficulty.toStdString();
        EXPECT_EQ(PelcraDifficulty(c.difficulty), c.pelcra) << c.difficulty.toStdString();
    }
    EXPECT_EQ(PelcraActivity(u"ihe"_s), 1325);
    EXPECT_EQ(PelcraActivity(u"munje"_s), 1326);
    EXPECT_EQ(PelcraActivity(u"chulon"_s), 1327);
    // Any unknown activity name gets 1324.
    EXPECT_EQ(PelcraActivity(u"other"_s), 1324);

    // The converter's answer: none or unreadable counts as 0.
    const std::pair<QString, QString> heights[] = {{u""_s, u"NONE"_s},      {u"0"_s, u"NONE"_s},
                                                   {u"80"_s, u"INACTIVE"_s}, {u"81"_s, u"ACTIVE"_s},
                                                   {u"1"_s, u"INACTIVE"_s},  {u"12px"_s, u"NONE"_s}};
    // 0, blank or text that is not a whole number, such as "12px", gives NONE; 1 to 80 gives
    // INACTIVE; 81 and up gives ACTIVE.
    for (const auto& [answer, state] : heights) {
        EXPECT_EQ(ExplainLectureState(ExplainHeightOf(answer)), state) << answer.toStdString();
    }
}

TEST(SyncRules, SchoolKeysAreWholePositiveNumbers) {
    EXPECT_EQ(SchoolKeyOf(u"130001"_s), 130001);
    EXPECT_EQ(SchoolKeyOf(u" 42\r\n"_s), 42);
    // Negative, zero, fractional, split and out-of-range values (99999999999 exceeds 32 bits) all
    // give 0, while surrounding spaces and line ends are trimmed.
    for (const QString& bad : {u""_s, u"abc"_s, u"-5"_s, u"0"_s, u"12.5"_s, u"99999999999"_s, u"1 2"_s}) {
        EXPECT_EQ(SchoolKeyOf(bad), 0) << bad.toStdString();
    }
}

TEST(SyncRules, UploadFieldsAndTheRegistrationTextAreInTheServicesOrder) {
    TVxCategInfo category{11, 12, 13, 14, u"수학"_s};
    // With obj "N" and sbj "D" the answer is "1/2" of type 2, and d4 gives school difficulty 3.
    EXPECT_EQ(VxLectureFields(Exam(u"N"_s, u"D"_s, u"d4"_s), category),
              (QStringList{u"lecture_key=0"_s, u"exam_type=1"_s, u"make_school_key=1"_s, u"make_teacher_key=120106"_s,
                           u"cl1=11"_s, u"cl2=12"_s, u"cl3=13"_s, u"cl4=14"_s, u"lecture_name=분수의 덧셈"_s,
                           u"lecture_type=2"_s, u"play_seconds=8"_s, u"answer=1/2"_s, u"answer_type=2"_s,
                           u"difficulty=3"_s, u"block_order=0"_s}));
    EXPECT_EQ(VxItemFields(130001, false), (QStringList{u"lecture_key=130001"_s, u"make_school_key=1"_s}));
    // Passing true appends the exam and lecture types after the two key fields.
    EXPECT_EQ(VxItemFields(130001, true), (QStringList{u"lecture_key=130001"_s, u"make_school_key=1"_s,
                                                       u"exam_type=1"_s, u"lecture_type=2"_s}));

    TSyncItem item;
    item.exam = std::make_unique<TExamInfo>(Exam(u"D"_s, u"N"_s, u"d1"_s));
    item.exam->activity_id = u"munje"_s;
    item.school_key = 130001;
    TVxMetaInfo meta;
    meta.categ_info = category;
    meta.pat_info = TVxPatCategInfo{3, 4, 5, 6, 7, 8, 9, u"유형"_s};
    meta.explain_lecture = u"ACTIVE"_s;
    // Kind 1 writes the answer as "1|_|3", d1 gives Pelcra difficulty 4, munje gives 1326, and the
    // pattern fields 3 to 9 fill grade_no through pat_no in order; useterm is 1 with no input
    // behind it.
    EXPECT_EQ(PelcraLectureInfo(item, meta),
              uR"({"lecture_key":130001,"lecture_name":"분수의 덧셈","play_seconds":8,"answer":"1|_|3",)"
              uR"("answer_type":1,"cl1":11,"cl2":12,"cl3":13,"cl4":14,"difficulty":4,"activity_id":1326,)"
              uR"("grade_no":3,"subject_no":4,"useterm":1,"book_no":5,"bunit_no":6,"munit_no":7,"lunit_no":8,)"
              uR"("pat_no":9,"explain_lecture":"ACTIVE","obj_option":"D","sbj_option":"N","des_option":"N",)"
              uR"("obj_answer":"3","sbj_answer":"1/2","examtext_key":77})"_s);

    // Each pair is (exam key, link exam key) in list order.
    EXPECT_EQ(SyncListBody({{5001, 9001}, {5002, 9002}}),
              uR"({"examArray":[{"exam_key":5001,"linkexam_key":9001},{"exam_key":5002,"linkexam_key":9002}]})"_s);
    // Arguments in order: user key, link exam key, school key.
    EXPECT_EQ(AddLinkExamSyncBody(65, 9001, 130001),
              uR"({"user_key":65,"exam_array":[{"linkexam_key":9001,"vx_lecture_key":130001}]})"_s);
}
