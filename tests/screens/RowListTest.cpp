#include "ScreenFixture.h"
#include "screens/common/RowList.h"
#include "screens/lectures/FrameLecture.h"
#include "screens/lectures/LectureRules.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

// One table lays out the title row and every row: 3 pixels before each
// column, widths in percent of what the gaps leave, labels a pixel narrower
// than their column, pictures centred in it; both follow the list's width.
TEST(RowList, TitleRowAndRowsShareTheColumns) {
    const TColumns columns = LectureColumns(TLectureFrameType::Manage);
    // 1039 pixels: 13 gaps of 3 leave 1000.
    const std::vector<TColumnTable::TSpan> spans = columns->Spans(1039);
    ASSERT_EQ(spans.size(), 12u);
    EXPECT_EQ(spans[0].left, 3);
    EXPECT_EQ(spans[0].width, 30);
    EXPECT_EQ(spans[1].left, 36);
    EXPECT_EQ(spans[7].width, 300);
    for (size_t c = 1; c < spans.size(); ++c) {
        EXPECT_EQ(spans[c].left, spans[c - 1].left + spans[c - 1].width + 3) << c;
    }
    // However narrow the list, the last column ends inside it.
    for (const int width : {400, 733, 1000}) {
        const auto narrow = columns->Spans(width);
        EXPECT_LE(narrow.back().left + narrow.back().width, width) << width;
    }

    TScreenFixture fixture;
    TPictureFetcher pictures(fixture.client.httpOptions(), 0);
    QWidget list;
    TColumnHeader header(columns, u"labelLectureTitle"_s, &list);
    TFrameLecture row(fixture.context, pictures, TLectureFrameType::Manage, columns, &list);
    TLectureInfo lecture;
    lecture.lecture_key = 3021;
    lecture.lecture_type = u"e-ryx"_s;
    lecture.content_type = u"exam"_s;
    lecture.status = u"active"_s;
    lecture.play_seconds = 75;
    row.LoadFrame(&lecture, false, 0);
    row.ShowSelectMark(true);
    list.resize(1500, 200);
    list.show();
    for (const int width : {1000, 1400}) {
        SCOPED_TRACE(width);
        header.resize(width, TColumnHeader::kHeight);
        row.SetRowWidth(width);
        const auto at = columns->Spans(width);
        const QLabel* title = header.label(7);
        EXPECT_EQ(title->text(), u"강의제목"_s);
        EXPECT_EQ(title->geometry(), TColumnTable::LabelRect(at[7], TColumnHeader::kHeight));
        const auto* name = row.findChild<QLabel*>(u"labelLectureName"_s);
        EXPECT_EQ(name->x(), at[7].left);
        EXPECT_EQ(name->width(), at[7].width - 1);
        const auto* status = row.findChild<QWidget*>(u"imageLectureStatus"_s);
        EXPECT_EQ(status->x(), at[6].left + (at[6].width - status->width()) / 2) << "the status picture is centred";
        EXPECT_EQ(row.findChild<QLabel*>(u"labelPlayTime"_s)->text(), u"01분 15초"_s);
    }
}

TEST(LectureRules, TheSearchTextAsTheServerTakesIt) {
    struct Case {
        const char* typed;
        const char* sent;
    } cases[] = {{"l 0012", "0012"}, {"0012", "0012"}, {"L0012\r\n", "0012"}, {"\tl00 12 ", "0012"}, {"", ""},
                 {"LL12", "L12"}};
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeLectureCode(QString::fromUtf8(c.typed)), QString::fromUtf8(c.sent)) << c.typed;
    }
}

TEST(LectureRules, TheButtonsOfARowByScreenAndStatus) {
    struct Case {
        TLectureFrameType type;
        const char* status;
        bool local;
        const char* first;
        const char* second;
    } cases[] = {
        {TLectureFrameType::Manage, "active", false, "강의실행", "강의삭제"},
        {TLectureFrameType::Manage, "request", false, "강의실행", "요청취소"},
        {TLectureFrameType::Manage, "created", false, "강의실행", "검수확인"},
        {TLectureFrameType::Manage, "-", false, "강의실행", ""},
        {TLectureFrameType::Manage, "inactive", false, "강의실행", ""},
        {TLectureFrameType::Make, "request", true, "강의실행", "업로드"},
        {TLectureFrameType::Make, "request", false, "강의제작", ""},
        {TLectureFrameType::Make, "created", false, "강의실행", ""},
        {TLectureFrameType::Select, "active", false, "강의실행", ""},
    };
    for (const Case& c : cases) {
        TLectureInfo lecture;
        lecture.status = QString::fromUtf8(c.status);
        lecture.local_lecture = c.local;
        const TLectureButtons buttons = LectureRowButtons(c.type, lecture);
        EXPECT_EQ(buttons.first, QString::fromUtf8(c.first)) << c.status;
        EXPECT_EQ(buttons.second, QString::fromUtf8(c.second)) << c.status;
    }
    TLectureInfo concept_;
    concept_.lecture_key = 42;
    concept_.content_type = u"concept"_s;
    EXPECT_EQ(RecordingFileName(concept_), u"A000000042.ryx"_s);
    concept_.content_type = u"exam"_s;
    EXPECT_EQ(RecordingFileName(concept_), u"B000000042.ryx"_s);
}
