#include "screens/reports/FrameUserOfCs.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

TCardLook StaffLook() {
    TCardLook look;
    look.objectName = u"frameUserOfCs"_s;
    look.size = QSize(TFrameUserOfCs::kWidth, TFrameUserOfCs::kHeight);
    look.unselectedBorder = 1;
    look.border = QColor(160, 160, 160);
    return look;
}

} // namespace

TFrameUserOfCs::TFrameUserOfCs(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent)
    : TSideCard(context, pictures, StaffLook(), parent) {
    imagePicture()->hide();
    labelUserName = new QLabel(this);
    labelUserName->setObjectName(u"labelUserName"_s);
    labelUserName->setGeometry(8, 5, kWidth - 16, 20);
    const char* const names[] = {"Writed", "Inprocess", "Hold", "Sendback", "Complete"};
    // Three counters on the first row, two on the second.
    const QSize badge = context.icons.list(TIconListId::ImgReportStatus).imageSize.expandedTo(QSize(16, 16));
    for (int i = 0; i < 5; ++i) {
        const int left = 8 + (i % 3) * (badge.width() + 30);
        const int top = 28 + (i / 3) * (badge.height() + 3);
        auto* image = new QLabel(this);
        image->setObjectName(u"image%1"_s.arg(QLatin1String(names[i])));
        image->setGeometry(left, top, badge.width(), badge.height());
        image->setAlignment(Qt::AlignCenter);
        auto* count = new QLabel(u"0"_s, this);
        count->setObjectName(u"label%1Cnt"_s.arg(QLatin1String(names[i])));
        count->setGeometry(left + badge.width() + 3, top, 26, badge.height());
        m_icons[static_cast<size_t>(i)] = image;
        m_counts[static_cast<size_t>(i)] = count;
    }
    ReportChildClicks();
}

void TFrameUserOfCs::LoadFrame(TCsStaff* data) {
    staff = data;
    userKey = data->user_key;
    const QString name = u"%1 (%2)"_s.arg(data->user_name, data->user_id);
    labelUserName->setText(name);
    setToolTip(name);
    for (int i = 0; i < 5; ++i) {
        const qint32 count = data->counts[static_cast<size_t>(i)];
        m_icons[static_cast<size_t>(i)]->setPixmap(
            m_context.icons.icon(TIconListId::ImgReportStatus, count >= 1 ? i : i + kDimmedReportStatusOffset));
        m_counts[static_cast<size_t>(i)]->setText(QString::number(std::max(0, count)));
    }
}

void TFrameUserOfCs::Unload() {
    staff = nullptr;
    userKey = 0;
    TSideCard::Unload();
}
