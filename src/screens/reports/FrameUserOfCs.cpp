/*
 * Builds and fills one staff card of the side column. The constructor hides the side card's
 * picture, then places a name label and five count badges in two rows. LoadFrame binds the card to
 * a TCsStaff and shows the name with the id, and each status count with its normal and dimmed
 * pictures. Unload clears the record and the key before the base class unloads.
 */
#include "screens/reports/FrameUserOfCs.h"

#include "screens/common/OutsideText.h"

#include <QLabel>

using namespace Qt::StringLiterals;

TFrameUserOfCs::TFrameUserOfCs(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent)
    : TSideCard(context, pictures, SideCardLook(u"frameUserOfCs"_s, QSize(kWidth, kHeight)), parent) {
    imagePicture()->hide();
    labelUserName = new QLabel(this);
    labelUserName->setObjectName(u"labelUserName"_s);
    labelUserName->setGeometry(8, 5, kWidth - 16, 20);
    // The order matches TCsStaff::counts and status indexes 0 to 4.
    const char* const names[] = {"Writed", "Inprocess", "Hold", "Sendback", "Complete"};
    // Three counters on the first row, two on the second.
    const QSize badge = context.icons.list(TIconListId::ImgReportStatus).imageSize.expandedTo(QSize(16, 16));
    for (int i = 0; i < 5; ++i) {
        // i % 3 picks the column and i / 3 the row; for example, i = 4 lands at x 8 + width + 30
        // and y 28 + height + 3.
        const QPoint at(8 + (i % 3) * (badge.width() + 30), 28 + (i / 3) * (badge.height() + 3));
        m_badges[static_cast<size_t>(i)] = TCountBadge(this, u"image%1"_s.arg(QLatin1String(names[i])),
                                                       u"label%1Cnt"_s.arg(QLatin1String(names[i])), at, badge, 26);
    }
    ReportChildClicks();
}

void TFrameUserOfCs::LoadFrame(TCsStaff* data) {
    staff = data;
    userKey = data->user_key;
    const QString name = u"%1 (%2)"_s.arg(DisplayLine(data->user_name), DisplayLine(data->user_id));
    ShowPlainText(labelUserName, name);
    SetPlainToolTip(this, name);
    for (int i = 0; i < 5; ++i) {
        m_badges[static_cast<size_t>(i)].Show(m_context.icons.icon(TIconListId::ImgReportStatus, i),
                                              m_context.icons.icon(TIconListId::ImgReportStatus,
                                                                   i + kDimmedReportStatusOffset),
                                              data->counts[static_cast<size_t>(i)]);
    }
}

void TFrameUserOfCs::Unload() {
    staff = nullptr;
    userKey = 0;
    TSideCard::Unload();
}
