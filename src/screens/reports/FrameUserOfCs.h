#pragma once

#include "screens/common/SideColumn.h"
#include "screens/reports/ReportRules.h"

#include <array>

class QLabel;

// A staff member as a card of the error report screen's side column: name
// and id, and the numbers of the listed reports assigned to them in each
// status, each with its status picture (dimmed for a count below 1).
class TFrameUserOfCs : public TSideCard {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 74;

    TFrameUserOfCs(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent);

    qint32 userKey = 0;
    TCsStaff* staff = nullptr;

    void LoadFrame(TCsStaff* data);
    bool hasRecord() const override { return staff != nullptr; }
    void Unload() override;
    QLabel* countLabel(int status) const { return m_badges[static_cast<size_t>(status)].count(); }

private:
    QLabel* labelUserName = nullptr;
    std::array<TCountBadge, 5> m_badges{};
};
