/*
 * Builds and drives the report screen. The constructor creates three filter rows (periods, years
 * and status counters), a paged list of report rows and a side column of staff cards, and wires
 * their callbacks. Choosing a period sets the dates and calls GetCsList, which posts one list
 * request and refills first the staff cards and then the reports from the same reply. The current
 * staff card sets m_staffKey, and the reports' condition lets through only that member's reports;
 * the status row narrows them further. LoadFrame prepares the staff slots and fills the year
 * buttons, but no request is made until a period is chosen.
 */
#include "screens/reports/FrameCsManage.h"

#include "model/DateUtils.h"
#include "model/JsonRead.h"
#include "platform/Clock.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// Appends the endpoint name to kReportApi; callers pass the result through api.Url or PostJson.
QString ReportApi(const char* name) { return QString::fromLatin1(kReportApi) + QString::fromLatin1(name); }

// Maps a report to the status counter it counts toward: one past its status index, so "hold" (2)
// gives 3. A status outside the list (-1) counts toward no counter.
std::vector<int> ReportStatusPanels(const TCsInfo& report) {
    const int index = ReportStatusIndex(report.cs_status);
    return index < 0 ? std::vector<int>{} : std::vector<int>{index + 1};
}

} // namespace

TFrameCsManage::TFrameCsManage(TScreenContext& context, QWidget* parent) : TCardListScreen(context, parent) {
    setObjectName(u"TFrameCsManage"_s);

    TListScreenLayout layout;
    // The period and year buttons above; the counters, the cart and the
    // refresh below.
    layout.firstFilterOnOwnRow = true;
    layout.firstRowFilters = 2;
    BuildLayout(layout);

    // Each period carries a code, "0" for the open reports and otherwise a number of months, which
    // the handler below parses.
    m_periods = new TChoiceButtonRow(u"panelPeriod"_s, {{u"btnProcessCs"_s, u"처리할 CS"_s, u"0"_s},
                                                       {u"btnMonthBefore1"_s, u"최근 1개월"_s, u"1"_s},
                                                       {u"btnMonthBefore3"_s, u"최근 3개월"_s, u"3"_s},
                                                       {u"btnMonthBefore6"_s, u"최근 6개월"_s, u"6"_s}});
    connect(m_periods, &TChoiceButtonRow::chosenChanged, this, [this](int, const QString& code) {
        const int months = code.toInt();
        if (months == 0) {
            btnProcessCsClick();
        } else {
            btnMonthBeforeCsClick(months);
        }
    });
    AddFilterRow(m_periods);
    // The year buttons start with no caption and no code; LoadFrame fills them in.
    m_years = new TChoiceButtonRow(u"panelYear"_s, {{u"btnYear1"_s, QString(), QString()},
                                                    {u"btnYear2"_s, QString(), QString()},
                                                    {u"btnYear3"_s, QString(), QString()}});
    connect(m_years, &TChoiceButtonRow::chosenChanged, this, [this](int index) { btnYearClick(index); });
    AddFilterRow(m_years);
    auto* status = new TFilterPanelRow(u"panelCsStatus"_s, u"전체"_s, context.icons, TIconListId::ImgReportStatusButton,
                                       {0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}, bar());
    status->SetCountsOnly(true);
    AddFilterRow(status);

    TCardPagerOptions options{u"scrollBoxCs"_s, u"문제를 가져오는 중입니다..."_s, u"frameCs"_s,
                              QSize(800, TFrameCs::kHeight), 20};
    // The page bar shows from one full page of reports up.
    options.paging.barFromFullPage = true;
    options.columns = ReportColumns();
    options.titlePrefix = u"labelCsTitle"_s;
    TCardPager* pager = AddPager(options);
    TCardListPart<TCsInfo, TFrameCs>::TSetup setup;
    // Reports are identified by cs_key.
    setup.keyOf = [](const TCsInfo& report) { return report.cs_key; };
    setup.copyOf = CopyCsInfo;
    setup.create = [this, columns = options.columns](QWidget* parent) {
        return new TFrameCs(m_context, pictures(), columns, parent);
    };
    // The slot is passed on as the row's position.
    setup.load = [](TFrameCs& row, TCsInfo& report, int slot, bool selected) { row.LoadFrame(&report, selected, slot); };
    setup.wire = [this](TFrameCs& row) { connect(&row, &TFrameCs::contentClicked, this, &TFrameCsManage::ShowReport); };
    setup.nameBySlot = true;
    setup.shiftRanges = false;
    // Returns an empty string for reports assigned to the signed-in user and refusal text for any
    // other report, so only the user's own reports can go into the cart.
    setup.refuseAdd = [this](const TCsInfo& report, const TOwnedList<TCsInfo>&) {
        return report.proc_user_key == m_context.session.user.user_key ? QString() : u"나에게 배정된 CS가 아닙니다."_s;
    };
    m_reports = std::make_unique<TCardListPart<TCsInfo, TFrameCs>>(*this, *pager, std::move(setup));
    m_reports->AddFilter(status, ReportStatusPanels);
    // While m_staffKey is 0, no report passes, so the list stays empty until a staff card is
    // current.
    m_reports->SetCondition([this](const TCsInfo& report) { return m_staffKey != 0 && report.proc_user_key == m_staffKey; });
    SetMainPart(m_reports.get());

    m_staffView = new TSideColumnView(u"처리자"_s, u"scrollBoxUserOfCs"_s, u"처리자 목록을 가져오는 중입니다..."_s, 50, this);
    m_staffView->setObjectName(u"groupBoxUserOfCs"_s);
    // The side column is wide enough for two cards side by side plus 40 pixels.
    m_staffView->setFixedWidth(2 * TFrameUserOfCs::kWidth + 40);
    AddSideColumn(m_staffView);
    TSideColumn<TCsStaff, TFrameUserOfCs>::TSetup staff;
    staff.create = [this](QWidget* parent) { return new TFrameUserOfCs(m_context, pictures(), parent); };
    staff.load = [](TFrameUserOfCs& card, TCsStaff& member, int) { card.LoadFrame(&member); };
    // Cards are named after the member's user_key, so a card's name follows its member and not its
    // slot.
    staff.nameOf = [](const TCsStaff& member, int) { return u"frameUserOfCs_%1"_s.arg(member.user_key); };
    staff.cardSize = QSize(TFrameUserOfCs::kWidth, TFrameUserOfCs::kHeight);
    // A click on the current card only takes its highlight away; its reports
    // stay listed.
    staff.keepOnUnselect = true;
    staff.rightClickSelects = false;
    staff.currentChanged = [this](TCsStaff* member) { OnClickUserOfCsFrame(member); };
    staff.menuName = u"menuRequestCs"_s;
    staff.menu = [this](QMenu& menu, TCsStaff& member) {
        // The action is bound to the member whose card the menu was opened on.
        menu.addAction(u"CS 처리 요청"_s, this, [this, &member] { menuItemRequestCsClick(member); })
            ->setObjectName(u"menuItemRequestCs"_s);
    };
    m_staff = std::make_unique<TSideColumn<TCsStaff, TFrameUserOfCs>>(*m_staffView, std::move(staff));
}

TFrameCsManage::~TFrameCsManage() = default;

void TFrameCsManage::LoadFrame() {
    TCardListScreen::LoadFrame();
    // The staff cards are made while the user chooses a period.
    m_staff->PrepareSlots(kCardsPerPage / 5);
    const int year = Clock::Today().year();
    // Three year buttons: the current year Y and then Y-1 and Y-2, each with the year number as
    // both caption and code.
    for (int i = 0; i < 3; ++i) {
        m_years->SetChoice(i, QString::number(year - i), QString::number(year - i));
    }
    // Nothing is asked for until a period is chosen.
}

// ---- periods -------------------------------------------------------------------------------

void TFrameCsManage::btnProcessCsClick() {
    // Empty dates make ReportListRequest ask for the open statuses, which are writed, inprocess
    // and hold.
    m_startDate.clear();
    m_endDate.clear();
    m_periodChosen = true;
    // Marks the first period button as chosen, including when this is called directly rather than
    // from the button.
    m_periods->Choose(0);
    GetCsList();
}

void TFrameCsManage::btnMonthBeforeCsClick(int months) {
    m_endDate = Today();
    // The end date is today, and DateBefore takes the month count as its third argument, so 3 asks
    // for the three months up to today.
    m_startDate = DateBefore(m_endDate, 0, months, 0);
    m_periodChosen = true;
    GetCsList();
}

void TFrameCsManage::btnYearClick(int index) {
    // The year is remembered; the request names the period only.
    m_year = m_years->code(index).toInt();
    // Before a period has been chosen, a year click only stores the year.
    if (m_periodChosen) {
        GetCsList();
    }
}

void TFrameCsManage::RefreshList() {
    if (m_periodChosen) {
        GetCsList();
    }
}

// ---- listing -----------------------------------------------------------------------------

bool TFrameCsManage::GetCsList() {
    TPostResult result;
    m_context.session.api.PostRequest(m_context.session.api.Url(ReportApi("getHOContentsReportList.json")),
                                      ReportListRequest(m_startDate, m_endDate), u"json"_s, result, true);
    const TJsonRef value = result.value();
    if (!result.ret) {
        ShowRefusal(prompter(), result, u"오류신고 목록을 가져오지 못했습니다."_s);
        // On failure the reports are relisted by a loader that adds nothing and returns false; the
        // staff cards are not touched.
        m_reports->Relist(1, [] { return false; });
        return false;
    }
    // Both lists are read, or neither.
    TListReading reading(prompter());
    const bool readable = reading.Check(value, "procUserArray") && reading.Check(value, "contentReportArray");
    // The staff cards first: whose reports are listed depends on them.
    const qint32 self = m_context.session.user.user_key;
    // The old key may not belong to any of the new cards, so it is cleared before the relist;
    // SelectWhere then looks for the signed-in user's card among the new ones.
    m_staffKey = 0;
    m_staff->Relist([&] {
        return readable &&
               reading.Read(value, "procUserArray", {"user_key"},
                            [&](const TJsonRef& object, int) { m_staff->Append(ReadCsStaff(object)); });
    });
    m_staff->SelectWhere([self](const TCsStaff& member) { return member.user_key == self; });
    return m_reports->Relist(1, [&] {
        if (readable) {
            reading.Read(value, "contentReportArray", {"cs_key"}, [&](const TJsonRef& object, int position) {
                std::unique_ptr<TCsInfo> report = ReadCsInfo(object);
                // The position in the reply becomes the row's running number.
                report->order_no = position;
                // comment_cnt is read here, on top of what ReadCsInfo reads.
                report->comment_cnt = JsonInt(object, "comment_cnt");
                m_reports->list().Append(std::move(report));
            });
        }
        // Finish's verdict becomes Relist's result and therefore GetCsList's return value.
        return reading.Finish();
    });
}

void TFrameCsManage::OnClickUserOfCsFrame(TCsStaff* member) {
    // A null member gives key 0.
    m_staffKey = member ? member->user_key : 0;
    // Another member's reports start at their first page.
    m_reports->list().SetPage(1);
    m_reports->Refilter();
}

// ---- cart and dialog ---------------------------------------------------------------------

void TFrameCsManage::menuItemRequestCsClick(TCsStaff& member) {
    // The cart's cs_key values are collected into the JSON array sent as cs_list.
    const QJsonArray cart = m_reports->CartKeys(u"cs_key"_s);
    if (cart.isEmpty()) {
        prompter().Inform(u"카트에 담긴 CS가 없습니다."_s);
        return;
    }
    if (PostJson(ReportApi("delegateHOContentsReportList.json"),
                 TOrderedJson::Object({{u"proc_user_key"_s, member.user_key}, {u"cs_list"_s, cart}}),
                 u"CS 처리를 요청하지 못했습니다."_s)) {
        // Only after a successful post is the cart emptied and the list reloaded, so the
        // handed-over reports show their new processor.
        m_reports->EmptyCart();
        GetCsList();
    }
}

void TFrameCsManage::ShowReport(TFrameCs* row) {
    // A row without a record does nothing.
    if (!row->csInfo) {
        return;
    }
    // When the dialog returns true, the list is reloaded just as the refresh button would reload
    // it.
    if (m_context.shell.ShowFormCsInfo(*row->csInfo)) {
        imageRefreshClick();
    }
}
