#pragma once

#include "screens/common/RowList.h"
#include "screens/reports/ReportRules.h"

#include <vector>

class QLabel;

// A report as a row of the report list: its running number, code, kinds and
// text, report date, status picture and processing date. A click on the
// content opens the report (contentClicked). The row refers to its record;
// the screen owns it.
class TFrameCs : public TRowCard {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    TFrameCs(TScreenContext& context, TPictureFetcher& pictures, TColumns columns, QWidget* parent);

    TCsInfo* csInfo = nullptr;

    void LoadFrame(TCsInfo* report, bool selected, int position);
    bool hasRecord() const override { return csInfo != nullptr; }
    void Unload() override;

Q_SIGNALS:
    void contentClicked(TFrameCs* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The kind labels side by side from the content column's left edge, 3
    // pixels apart; the report text below them.
    void LayoutContent();

    QLabel* labelOrderNo = nullptr;
    QLabel* labelCsCode = nullptr;
    QWidget* panelContent = nullptr;
    std::vector<QLabel*> m_kindLabels;
    QLabel* labelCsContent = nullptr;
    QLabel* labelCsDate = nullptr;
    TCardImage* imageCsStatus = nullptr;
    QLabel* labelProcDate = nullptr;
};
