#pragma once

#include "screens/common/CardListPart.h"
#include "screens/common/ChoiceButtons.h"
#include "screens/common/ListScreen.h"
#include "screens/common/SideColumn.h"
#include "screens/reports/FrameCs.h"
#include "screens/reports/FrameUserOfCs.h"

#include <memory>

inline constexpr char kReportApi[] = "/application/ruzozuvaz_member/contents_manage/report_center/content_report/";

// The error report screen ("컨텐츠 오류신고"): the staff members who process
// reports as cards in a side column with their counts, and the reports of
// the current staff member as rows, fifty a page. A period is chosen first:
// the open reports ("처리할 CS") or those of the last one, three or six
// months. The reports assigned to the signed-in user can be put into a cart
// and handed to another staff member through that member's card menu
// ("CS 처리 요청"). A click on a report's content opens the report dialog.
class TFrameCsManage : public TCardListScreen {
    Q_OBJECT
public:
    TFrameCsManage(TScreenContext& context, QWidget* parent);
    ~TFrameCsManage() override;

    void LoadFrame() override;

    // Loads the reports of the current period (the open ones when it has no
    // dates).
    bool GetCsList();
    void btnProcessCsClick();
    void btnMonthBeforeCsClick(int months);
    void btnYearClick(int index);

    TCardListPart<TCsInfo, TFrameCs>& reports() { return *m_reports; }
    TSideColumn<TCsStaff, TFrameUserOfCs>& staff() { return *m_staff; }
    const QString& startDate() const { return m_startDate; }
    const QString& endDate() const { return m_endDate; }

protected:
    void RefreshList() override;

private:
    void OnClickUserOfCsFrame(TCsStaff* staff);
    void menuItemRequestCsClick(TCsStaff& staff);
    void ShowReport(TFrameCs* row);

    std::unique_ptr<TCardListPart<TCsInfo, TFrameCs>> m_reports;
    std::unique_ptr<TSideColumn<TCsStaff, TFrameUserOfCs>> m_staff;
    TSideColumnView* m_staffView = nullptr;
    TChoiceButtonRow* m_periods = nullptr;
    TChoiceButtonRow* m_years = nullptr;
    QString m_startDate;
    QString m_endDate;
    bool m_periodChosen = false;
    int m_year = 0;
    // Whose reports are listed (0: nobody's).
    qint32 m_staffKey = 0;
};
