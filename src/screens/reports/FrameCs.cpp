/*
 * Fills and lays out one row of the report list. The constructor asks the base row for the cells
 * of columns 1 to 6, and turns the content cell into a panel holding one hidden label per report
 * kind above a one-line text label. LoadFrame binds the row to a record and its position, shows
 * the report's kinds in the report's own order, and refreshes every cell. LayoutContent runs on
 * each load and each resize, so the text always fits the content column's current width. The event
 * filter turns a left press on the content into contentClicked, but only while a record is loaded.
 */
#include "screens/reports/FrameCs.h"

#include "screens/common/OutsideText.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

TFrameCs::TFrameCs(TScreenContext& context, TPictureFetcher& pictures, TColumns columns, QWidget* parent)
    : TRowCard(context, pictures, RowLook(u"TFrameCs"_s, kHeight), std::move(columns), parent) {
    // Column 0 is given over to selection, and the cells below take columns 1 to 6.
    SetSelectColumn(0);
    labelOrderNo = AddLabelCell(1, "labelOrderNo", Qt::AlignCenter);
    labelCsCode = AddLabelCell(2, "labelCsCode", Qt::AlignCenter);
    // The content column holds the kind labels and the text; it is laid out
    // as one label cell and filled by hand.
    auto* content = AddLabelCell(3, "panelCsContent");
    panelContent = content;
    panelContent->setCursor(Qt::PointingHandCursor);
    // This filter is what lets eventFilter see presses on the content; the kind labels and the
    // text ignore the mouse, so presses on them reach the panel.
    panelContent->installEventFilter(this);
    // The labels are made in ReportKinds order, so m_kindLabels[k] belongs to kinds[k], and
    // LoadFrame depends on that match.
    for (const TReportKind& kind : ReportKinds()) {
        auto* label = new QLabel(QString::fromUtf8(kind.label), panelContent);
        label->setObjectName(u"labelKind_"_s + QString::fromLatin1(kind.code));
        label->setProperty("reportKind", true);
        // adjustSize gives each label the width of its text, which LoadFrame uses to place the
        // next label.
        label->adjustSize();
        label->hide();
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_kindLabels.push_back(label);
    }
    labelCsContent = new QLabel(panelContent);
    labelCsContent->setObjectName(u"labelCsContent"_s);
    labelCsContent->setTextFormat(Qt::PlainText);
    labelCsContent->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelCsDate = AddLabelCell(4, "labelCsDate", Qt::AlignCenter);
    imageCsStatus = AddImageCell(5, "imageCsStatus", context.icons.list(TIconListId::ImgReportStatus).imageSize);
    labelProcDate = AddLabelCell(6, "labelProcDate", Qt::AlignCenter);
}

void TFrameCs::LoadFrame(TCsInfo* report, bool selected, int position) {
    csInfo = report;
    orderNo = position;
    bClicked = selected;
    ShowCellText(labelOrderNo, QString::number(report->order_no));
    ShowCellText(labelCsCode, report->cs_code);
    const QStringList codes = ReportKindCodes(report->cs_options);
    const auto& kinds = ReportKinds();
    // Labels of codes not present stay out of sight; the others follow the
    // order of the codes in the report.
    std::vector<QLabel*> shown;
    // Rows are reused for other records, so every load starts with all kind labels hidden.
    for (size_t k = 0; k < kinds.size(); ++k) {
        m_kindLabels[k]->hide();
    }
    // The outer loop runs over the codes, so the labels follow the report's order; ReportKindCodes
    // has already dropped duplicates and unknown codes. For example, "exerr.lecerr" puts 문제오류 at x
    // 3 and 강의오류 at 3 + its width + 3.
    for (const QString& code : codes) {
        for (size_t k = 0; k < kinds.size(); ++k) {
            if (code == QLatin1String(kinds[k].code)) {
                m_kindLabels[k]->show();
                shown.push_back(m_kindLabels[k]);
            }
        }
    }
    int left = 3;
    for (QLabel* label : shown) {
        label->move(left, 3);
        left += label->width() + 3;
    }
    // Only the first ten characters go into the cell, and the whole value is passed along as the
    // second text.
    ShowCellText(labelCsDate, report->cs_datetime.left(10), report->cs_datetime);
    // The status string picks its picture by its place in ReportStatusIndex's list, and the same
    // string serves as the tooltip.
    imageCsStatus->setPixmap(m_context.icons.icon(TIconListId::ImgReportStatus, ReportStatusIndex(report->cs_status)));
    SetOutsideToolTip(imageCsStatus, report->cs_status);
    ShowCellText(labelProcDate, report->proc_datetime.left(10), report->proc_datetime);
    // The text depends on the record as well as on the size, so it is refitted here too.
    LayoutContent();
    SelectedImage(true);
}

void TFrameCs::Unload() {
    // With csInfo cleared, hasRecord turns false, LayoutContent shows empty text and eventFilter
    // lets presses through.
    csInfo = nullptr;
    TRowCard::Unload();
}

void TFrameCs::resizeEvent(QResizeEvent* event) {
    TRowCard::resizeEvent(event);
    // This runs after the base class has handled the resize, so the text is fitted to the column's
    // new width.
    LayoutContent();
}

void TFrameCs::LayoutContent() {
    const int width = panelContent->width();
    // The text sits at y 24, below the kind labels at y 3, with 3 pixels kept clear on each side;
    // the width never goes below 0 in a narrow column.
    labelCsContent->setGeometry(3, 24, std::max(0, width - 6), 20);
    // One line of the text, its blanks folded; a long text ends in "…"
    // rather than running out of its column, and the whole text shows on a
    // hover.
    ShowOutsideFitted(labelCsContent, csInfo ? DisplayLine(csInfo->cs_content).simplified() : QString(),
                      csInfo ? csInfo->cs_content : QString());
}

bool TFrameCs::eventFilter(QObject* watched, QEvent* event) {
    // Only a left press on a loaded row is consumed; every other event goes on to TRowCard.
    if (watched == panelContent && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && csInfo) {
        Q_EMIT contentClicked(this);
        return true;
    }
    return TRowCard::eventFilter(watched, event);
}
