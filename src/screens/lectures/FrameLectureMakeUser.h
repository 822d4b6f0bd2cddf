#pragma once

#include "screens/common/SideColumn.h"
#include "screens/lectures/LectureRules.h"

#include <array>

class QLabel;

// A maker of lectures as a card of the lecture screens' side column: the
// maker's name and id, and for concept lectures and exam lectures the
// numbers of their lectures that are active, created and requested. A count
// of 1 or more shows its status picture lit, 0 shows it unlit.
class TFrameLectureMakeUser : public TSideCard {
    Q_OBJECT
public:
    static constexpr int kWidth = 264;
    static constexpr int kHeight = 74;
    // Maker cards made ahead, while the screen waits for the user.
    static constexpr int kPreparedSlots = 10;

    TFrameLectureMakeUser(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent);

    qint32 userKey = 0;
    TLectureMaker* maker = nullptr;

    void LoadFrame(TLectureMaker* data);
    // The counts again from the record.
    void UpdateFrame();
    bool hasRecord() const override { return maker != nullptr; }
    void Unload() override;

    QLabel* countLabel(int index) const { return m_badges[static_cast<size_t>(index)].count(); }

private:
    void SetLectureStatusCnt(int index, qint32 count);

    QLabel* labelUserName = nullptr;
    std::array<TCountBadge, 6> m_badges{};
};
