/*
 * Runs the maker's production screen: a row of three year buttons, a lecture list without a cart
 * that shows counts only, and a side column holding the signed-in user's maker card. LoadFrame
 * fills the years, sets m_intSearchYear, and only then lists makers. Selecting the user's card
 * fires currentChanged, which lists lectures for that year, so the year must be set before
 * GetLectureMakeUserList. While the lectures are read, each requested one is checked against the
 * user's lecture upload folder for a finished recording. Information files too large to read are
 * collected and reported in one warning after the listing.
 */
#include "screens/lectures/FrameMakeLecture.h"

#include "model/JsonRead.h"
#include "net/Params.h"
#include "platform/Clock.h"
#include "store/FileUtils.h"
#include "store/LecturePackage.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

TFrameMakeLecture::TFrameMakeLecture(TScreenContext& context, QWidget* parent) : TCardListScreen(context, parent) {
    setObjectName(u"TFrameMakeLecture"_s);

    TListScreenLayout layout;
    layout.cart = false;
    BuildLayout(layout);

    // The three buttons start with no caption or code; LoadFrame fills them.
    m_years = new TChoiceButtonRow(u"panelYear"_s,
                                   {{u"btnYear1"_s, QString(), QString()},
                                    {u"btnYear2"_s, QString(), QString()},
                                    {u"btnYear3"_s, QString(), QString()}});
    connect(m_years, &TChoiceButtonRow::chosenChanged, this, [this](int index) { btnYearClick(index); });
    AddFilterRow(m_years);
    // The screen shows the counts; every lecture of the year is listed.
    TLectureListLook look;
    // Make rows get the production columns and their own naming prefix.
    look.type = TLectureFrameType::Make;
    look.rowNamePrefix = u"frameLectureMake"_s;
    // Pages of kRowsPerPage (100) rows with kPageButtons page buttons.
    look.paging = TPaging{kRowsPerPage, kPageButtons, true};
    look.contentAndKindRows = false;
    look.countsOnly = true;
    look.cart = false;
    m_lectures = AddLectureList(*this, look);
    SetMainPart(m_lectures.get());

    m_makerView = new TSideColumnView(u"제작자"_s, u"scrollBoxLectureMakeUser"_s,
                                      u"제작자 정보를 가져오는 중입니다..."_s, 20, this);
    m_makerView->setObjectName(u"groupBoxLectureMakeUser"_s);
    m_makerView->setFixedWidth(TFrameLectureMakeUser::kWidth + 30);
    AddSideColumn(m_makerView);
    TSideColumn<TLectureMaker, TFrameLectureMakeUser>::TSetup makers;
    makers.create = [this](QWidget* parent) { return new TFrameLectureMakeUser(m_context, pictures(), parent); };
    makers.load = [](TFrameLectureMakeUser& card, TLectureMaker& maker, int) { card.LoadFrame(&maker); };
    // Cards here are named with an underscore before the key: "frameLectureMakeUser_42".
    makers.nameOf = [](const TLectureMaker& maker, int) { return u"frameLectureMakeUser_%1"_s.arg(maker.user_key); };
    makers.cardSize = QSize(TFrameLectureMakeUser::kWidth, TFrameLectureMakeUser::kHeight);
    makers.gridColumns = 1;
    // The list always belongs to the signed-in user: a click lists it again.
    makers.currentChanged = [this](TLectureMaker*) { GetLectureList(); };
    m_makers = std::make_unique<TSideColumn<TLectureMaker, TFrameLectureMakeUser>>(*m_makerView, std::move(makers));
}

TFrameMakeLecture::~TFrameMakeLecture() = default;

void TFrameMakeLecture::LoadFrame() {
    TCardListScreen::LoadFrame();
    m_makers->PrepareSlots(TFrameLectureMakeUser::kPreparedSlots);
    // For year Y the buttons read Y, Y-1 and Y-2, and each button's code is its year.
    const int year = Clock::Today().year();
    for (int i = 0; i < 3; ++i) {
        m_years->SetChoice(i, QString::number(year - i), QString::number(year - i));
    }
    m_years->Choose(0);
    // The year is stored before the maker listing, whose selection triggers the lecture listing.
    m_intSearchYear = year;
    GetLectureMakeUserList();
}

void TFrameMakeLecture::btnYearClick(int index) {
    // The chosen button's code is its year as text, turned back into a number.
    m_intSearchYear = m_years->code(index).toInt();
    GetLectureList();
}

bool TFrameMakeLecture::GetLectureMakeUserList() {
    const qint32 self = m_context.session.user.user_key;
    bool any = false;
    // The reply's makers fill the column; any records whether at least one came back.
    const bool ok = m_makers->Relist([&] {
        return RequestList(LectureApi("getLectureMakeUser.json"),
                           AddIntParam(u"pMakeUserKey"_s, self, QString()), {"user_key"},
                           [&](const TJsonRef& object, int) {
                               m_makers->Append(ReadLectureMaker(object));
                               any = true;
                           });
    });
    // Nothing is selected when the request failed or returned no maker, so no lecture listing
    // follows from it.
    if (ok && any) {
        // The user's own card shows selected; choosing the current card
        // (the user's, or none when the reply lacks it) lists the year once.
        m_makers->SelectWhere([self](const TLectureMaker& maker) { return maker.user_key == self; });
    }
    return ok;
}

bool TFrameMakeLecture::GetLectureList() {
    const qint32 self = m_context.session.user.user_key;
    // For year Y the range runs from Y-01-01 to (Y+1)-01-01, one calendar year.
    QString params = AddIntParam(u"pMakeUserKey"_s, self, QString());
    params = AddStrParam(u"pStartDate"_s, u"%1-01-01"_s.arg(m_intSearchYear), params);
    params = AddStrParam(u"pEndDate"_s, u"%1-01-01"_s.arg(m_intSearchYear + 1), params);
    QStringList tooLarge;
    const bool ok = m_lectures->Relist(1, [&] {
        return RequestList(LectureApi("getLectureListByMakeUser.json"), params, {"lecture_key"},
                           LectureAdder(*m_lectures,
                                        [this, &tooLarge](TLectureInfo& lecture) {
                                            // Only requested lectures can have a local recording
                                            // to upload; the check runs before the record is
                                            // appended.
                                            if (lecture.status == "request"_L1) {
                                                CheckUploadLecture(lecture, tooLarge);
                                            }
                                        }),
                           {u"form"_s, "lectureArray"});
    });
    // For 13 oversized files the warning names the first 10 and adds one line counting the other
    // 3. The limit is shown in KB, as kMaxLectureDatBytes / 1024.
    if (!tooLarge.isEmpty()) {
        // Named a few at a time: a folder of such files is one message.
        constexpr qsizetype kNamed = 10;
        QString text = u"강의 정보 파일이 너무 커서 읽지 않았습니다 (%1 KB까지 읽습니다):"_s.arg(kMaxLectureDatBytes / 1024);
        for (qsizetype i = 0; i < std::min(kNamed, tooLarge.size()); ++i) {
            text += u'\n' + tooLarge.at(i);
        }
        if (tooLarge.size() > kNamed) {
            text += u"\n외 %1개"_s.arg(tooLarge.size() - kNamed);
        }
        prompter().Warn(text);
    }
    return ok;
}

void TFrameMakeLecture::CheckUploadLecture(TLectureInfo& lecture, QStringList& tooLarge) const {
    // Only recorded lecture kinds have a recording file; a lecture without a file name is left as
    // it is.
    if (!IsRecordedLecture(lecture.lecture_type)) {
        return;
    }
    const QString recording = RecordingFileName(lecture);
    if (recording.isEmpty()) {
        return;
    }
    const QString folder = m_context.session.layout.GetLectureUploadFolder();
    // The information file's path is derived from the recording's path inside the upload folder;
    // if no such file exists, nothing changes.
    const QString info = LectureDatPath(folder + u'/' + recording);
    if (!QFileInfo(info).isFile()) {
        return;
    }
    // A path that resolves outside the upload folder is warned about and not read.
    if (!ResolvesInside(info, folder)) {
        m_context.session.prompter.Warn(
            u"강의 설명 파일이 강의 업로드 폴더 밖을 가리키는 링크여서 읽지 않았습니다:\n%1"_s.arg(info));
        return;
    }
    bool ok = false;
    bool large = false;
    // The oversized path is collected even when no number was read, because the large flag is
    // checked before the parse result.
    const qint32 seconds = ReadLectureDat(info, u"play_seconds"_s, &large).trimmed().toInt(&ok);
    if (large) {
        tooLarge << info;
    }
    if (!ok) {
        return;
    }
    // A readable "0" sets play_seconds to 0 but leaves local_lecture false; only a positive time
    // makes the lecture uploadable.
    lecture.play_seconds = seconds;
    lecture.local_lecture = seconds > 0;
}
