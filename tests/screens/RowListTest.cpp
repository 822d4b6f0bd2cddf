/*
 * Checks the row lists of the lecture and report screens and the rules behind a lecture row. A
 * column table from LectureColumns or ReportColumns is shared by a TColumnHeader and the row cards
 * (TFrameLecture, TFrameCs). Each row is filled by LoadFrame and laid out by SetRowWidth, while
 * the header follows its own resize. The widgets sit in a parent that is sized and shown before
 * any geometry or cut text is compared. The last two tests call the plain rule functions for the
 * search code, the row buttons and the recording file name.
 */
#include "RowCells.h"
#include "ScreenFixture.h"
#include "screens/common/RowList.h"
#include "screens/lectures/FrameLecture.h"
#include "screens/lectures/LectureRules.h"
#include "screens/reports/FrameCs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

// One table lays out the title row and every row: 3 pixels before each
// column, widths in percent of what the gaps leave, labels a pixel narrower
// than their column, pictures centred in it; both follow the list's width.
TEST(RowList, TitleRowAndRowsShareTheColumns) {
    // The Manage columns give 12 spans; index 7 is the lecture title column and index 6 the status
    // picture.
    const TColumns columns = LectureColumns(TLectureFrameType::Manage);
    // 1339 pixels: 13 gaps of 3 leave 1300.
    const std::vector<TColumnTable::TSpan> spans = columns->Spans(1339);
    ASSERT_EQ(spans.size(), 12u);
    EXPECT_EQ(spans[0].left, 3);
    // 39 is 3 percent of the 1300 pixels left, and 45 = 3 + 39 + 3 is where the second column
    // starts after its own gap.
    EXPECT_EQ(spans[0].width, 39);
    EXPECT_EQ(spans[1].left, 45);
    // The title column takes 30 percent of 1300.
    EXPECT_EQ(spans[7].width, 390);
    // Each column starts exactly one gap after the end of the one before, so rounding the
    // percentages cannot open or close a gap.
    for (size_t c = 1; c < spans.size(); ++c) {
        EXPECT_EQ(spans[c].left, spans[c - 1].left + spans[c - 1].width + 3) << c;
    }
    // However narrow the list, the last column ends inside it.
    for (const int width : {400, 733, 1000}) {
        // Widths such as 733 leave a remainder that does not split evenly, yet the rounded spans
        // must still end inside the width.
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
    // 75 seconds is 1 minute and 15 seconds, expected below with both parts padded to two digits.
    lecture.play_seconds = 75;
    row.LoadFrame(&lecture, false, 0);
    row.ShowSelectMark(true);
    // Positions are compared only once the parent is sized and shown; 1500 leaves room for the
    // widest row tried.
    list.resize(1500, 200);
    list.show();
    for (const int width : {1000, 1400}) {
        SCOPED_TRACE(width);
        // The header and the row are sized separately, and both must land on the spans computed
        // for the same width.
        header.resize(width, TColumnHeader::kHeight);
        row.SetRowWidth(width);
        const auto at = columns->Spans(width);
        const QLabel* title = header.label(7);
        EXPECT_EQ(title->text(), u"강의제목"_s);
        // The header label is expected exactly where LabelRect puts the span at the header's
        // height.
        EXPECT_EQ(title->geometry(), TColumnTable::LabelRect(at[7], TColumnHeader::kHeight));
        const auto* name = row.findChild<QLabel*>(u"labelLectureName"_s);
        EXPECT_EQ(name->x(), at[7].left);
        // The label keeps the column's left edge but is one pixel narrower than it.
        EXPECT_EQ(name->width(), at[7].width - 1);
        const auto* status = row.findChild<QWidget*>(u"imageLectureStatus"_s);
        // For example, a 40-pixel column holding a 16-pixel picture puts it 12 pixels in from the
        // column's left edge.
        EXPECT_EQ(status->x(), at[6].left + (at[6].width - status->width()) / 2) << "the status picture is centred";
        EXPECT_EQ(row.findChild<QLabel*>(u"labelPlayTime"_s)->text(), u"01분 15초"_s);
    }
}

// Narrow lists cut the texts of their cells rather than their glyphs; the
// date columns keep room for a whole date.
TEST(RowList, ACellCutsWhatItHasNoRoomForAndDatesStayWhole) {
    TScreenFixture fixture;
    TPictureFetcher pictures(fixture.client.httpOptions(), 0);
    QWidget list;
    TLectureInfo lecture;
    lecture.lecture_key = 3021;
    lecture.order_no = 1207;
    lecture.lecture_code = u"L000003021"_s;
    lecture.lecture_type = u"c-mp4"_s;
    lecture.content_type = u"concept"_s;
    lecture.status = u"active"_s;
    lecture.play_seconds = 199;
    // Texts longer than a narrow column can show, so the cells must cut them.
    lecture.lecture_name = u"일차방정식의 활용 - 거리, 속력, 시간에 관한 문제 풀이와 검산"_s;
    lecture.manager_name = u"김관리자 (콘텐츠 운영팀)"_s;
    lecture.make_user_name = u"박제작자 (외부 강사)"_s;
    lecture.request_datetime = u"2026-05-13 09:41:07"_s;
    lecture.update_datetime = u"2026-05-14 17:02:55"_s;
    TCsInfo report;
    report.order_no = 31;
    report.cs_code = u"E000123456-2"_s;
    report.cs_options = u"exam"_s;
    report.cs_content = u"해설의 세 번째 줄에 있는 식이 문제의 조건과 맞지 않습니다. 확인 부탁드립니다."_s;
    report.cs_status = u"writed"_s;
    report.cs_datetime = u"2026-05-12 08:15:00"_s;
    report.proc_datetime = u"2026-05-15 11:30:00"_s;

    TFrameLecture manage(fixture.context, pictures, TLectureFrameType::Manage, LectureColumns(TLectureFrameType::Manage),
                         &list);
    TFrameLecture make(fixture.context, pictures, TLectureFrameType::Make, LectureColumns(TLectureFrameType::Make), &list);
    TFrameCs cs(fixture.context, pictures, ReportColumns(), &list);
    // The header gets a table built the same way as the Manage row's, and the loop below walks its
    // columns by index.
    const TColumns columns = LectureColumns(TLectureFrameType::Manage);
    TColumnHeader header(columns, u"labelLectureTitle"_s, &list);
    manage.LoadFrame(&lecture, false, 0);
    make.LoadFrame(&lecture, false, 0);
    cs.LoadFrame(&report, false, 0);
    list.resize(1500, 200);
    list.show();

    struct TRow {
        TRowCard* row;
        std::vector<std::pair<const char*, QString>> cells; // cell, whole text
        std::vector<const char*> dates;                     // cells that hold a whole date
    } const rows[] = {
        {&manage,
         {{"labelOrderNo", u"1207"_s},
          {"labelLectureCode", lecture.lecture_code},
          {"labelPlayTime", u"03분 19초"_s},
          {"labelLectureName", lecture.lecture_name},
          {"labelManagerName", lecture.manager_name},
          {"labelMakeUser", lecture.make_user_name},
          {"labelUpdateDate", u"2026-05-14"_s}},
         {"labelUpdateDate"}},
        {&make, {{"labelMakeUser", u"2026-05-13"_s}, {"labelUpdateDate", u"2026-05-14"_s}},
         {"labelMakeUser", "labelUpdateDate"}},
        {&cs,
         {{"labelOrderNo", u"31"_s},
          {"labelCsCode", report.cs_code},
          {"labelCsContent", report.cs_content},
          {"labelCsDate", u"2026-05-12"_s},
          {"labelProcDate", u"2026-05-15"_s}},
         {"labelCsDate", "labelProcDate"}},
    };
    // The lecture list of a 1600-pixel main window, and narrower.
    for (const int width : {600, 450}) {
        SCOPED_TRACE(width);
        header.resize(width, TColumnHeader::kHeight);
        // Header titles are held to the same rule as the row cells.
        for (int c = 0; c < columns->size(); ++c) {
            ExpectCellShows(header.label(c), columns->column(c).title);
        }
        for (const TRow& r : rows) {
            SCOPED_TRACE(r.row->objectName().toStdString());
            // Each row is given the width directly; its cells are then compared with the whole
            // texts they hold.
            r.row->SetRowWidth(width);
            for (const auto& [name, whole] : r.cells) {
                ExpectCellShows(r.row->findChild<QLabel*>(QString::fromLatin1(name)), whole);
            }
            for (const char* name : r.dates) {
                // Ten characters is a date in the yyyy-MM-dd form of the expected texts; a cut
                // date would be shorter and one with its time longer.
                EXPECT_EQ(r.row->findChild<QLabel*>(QString::fromLatin1(name))->text().size(), 10) << name;
            }
        }
    }
    // With room again the texts are whole, and only the dates keep their time
    // as a hover.
    manage.SetRowWidth(1500);
    EXPECT_EQ(manage.findChild<QLabel*>(u"labelPlayTime"_s)->text(), u"03분 19초"_s);
    // At 1500 the play time shows whole with no hover, while the update date still shows only the
    // day and carries the full date and time as its tool tip.
    EXPECT_EQ(manage.findChild<QLabel*>(u"labelPlayTime"_s)->toolTip(), QString());
    EXPECT_EQ(manage.findChild<QLabel*>(u"labelUpdateDate"_s)->toolTip(), lecture.update_datetime);
}

// The typed text loses all whitespace and line breaks and one leading L of either case: "\tl00 12
// " gives 0012, a second L stays, and empty stays empty.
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

// Manage rows always share one first button and get a second one only for active, request and
// created; a Make request row's first button depends on the local flag; Select rows have no second
// button.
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
        // Only status and the local flag are set, so the buttons come from these and the screen
        // type alone.
        lecture.status = QString::fromUtf8(c.status);
        lecture.local_lecture = c.local;
        const TLectureButtons buttons = LectureRowButtons(c.type, lecture);
        EXPECT_EQ(buttons.first, QString::fromUtf8(c.first)) << c.status;
        EXPECT_EQ(buttons.second, QString::fromUtf8(c.second)) << c.status;
    }
    TLectureInfo concept_;
    concept_.lecture_key = 42;
    concept_.content_type = u"concept"_s;
    // The recording name is A for concept and B for exam, then the key padded to nine digits: 42
    // gives 000000042.
    EXPECT_EQ(RecordingFileName(concept_), u"A000000042.ryx"_s);
    concept_.content_type = u"exam"_s;
    EXPECT_EQ(RecordingFileName(concept_), u"B000000042.ryx"_s);
}
