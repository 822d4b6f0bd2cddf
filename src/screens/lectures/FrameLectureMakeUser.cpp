/*
 * Builds a maker card with a name line and two rows of three count badges, the concept row above
 * the exam row, and fills it from a maker record. LoadFrame keeps a pointer to the record and its
 * key, writes the name, then calls UpdateFrame. UpdateFrame copies the record's six counts into
 * the badges, where count i sits in row i / 3 under status kStatuses[i % 3]. The card never owns
 * the record. Unload drops the pointer and the key before the base card unloads.
 */
#include "screens/lectures/FrameLectureMakeUser.h"

#include "screens/common/OutsideText.h"

#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// The status of each count: active, created, request (concept, then exam).
const std::array<QString, 3> kStatuses = {QStringLiteral("active"), QStringLiteral("created"),
                                          QStringLiteral("request")};

} // namespace

TFrameLectureMakeUser::TFrameLectureMakeUser(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent)
    : TSideCard(context, pictures, SideCardLook(u"frameLectureMakeUser"_s, QSize(kWidth, kHeight)), parent) {
    // The side card's own picture stays hidden; this card shows only text and badges.
    imagePicture()->hide();
    labelUserName = new QLabel(this);
    labelUserName->setObjectName(u"labelUserName"_s);
    labelUserName->setGeometry(8, 5, kWidth - 16, 20);
    const QString rowNames[] = {u"개념"_s, u"문항"_s};
    const char* const countNames[] = {"labelConceptActiveCnt", "labelConceptCreatedCnt", "labelConceptRequestCnt",
                                      "labelExamActiveCnt",    "labelExamCreatedCnt",    "labelExamRequestCnt"};
    // The badge is the status icon size, grown to at least 16 by 16; 12 by 20 icons give 16 by 20.
    const QSize badge = context.icons.list(TIconListId::ImgLectureStatus).imageSize.expandedTo(QSize(16, 16));
    for (int row = 0; row < 2; ++row) {
        // Rows start below the name line at y = 28 and step by one badge height plus 2, so with
        // 16-pixel badges the exam row starts at 46.
        const int top = 28 + row * (badge.height() + 2);
        auto* caption = new QLabel(rowNames[row], this);
        caption->setObjectName(row == 0 ? u"labelConcept"_s : u"labelExam"_s);
        caption->setProperty("hint", true);
        caption->setGeometry(8, top, 30, badge.height());
        for (int status = 0; status < 3; ++status) {
            const int index = row * 3 + status;
            // Badges step right by the badge width plus 26; with 16-wide badges they sit at x =
            // 40, 82 and 124.
            m_badges[static_cast<size_t>(index)] =
                TCountBadge(this, u"imageStatus%1"_s.arg(index), QString::fromLatin1(countNames[index]),
                            QPoint(40 + status * (badge.width() + 26), top), badge, 22);
            // The tooltip shows the status code itself, the same code that picks the picture
            // later.
            m_badges[static_cast<size_t>(index)].picture()->setToolTip(kStatuses[static_cast<size_t>(status)]);
        }
    }
    ReportChildClicks();
}

void TFrameLectureMakeUser::LoadFrame(TLectureMaker* data) {
    maker = data;
    userKey = data->user_key;
    // Both name and id pass through DisplayLine before they form "name (id)".
    const QString name = u"%1 (%2)"_s.arg(DisplayLine(data->user_name), DisplayLine(data->user_id));
    ShowPlainText(labelUserName, name);
    SetPlainToolTip(labelUserName, name);
    SetPlainToolTip(this, name);
    UpdateFrame();
}

void TFrameLectureMakeUser::UpdateFrame() {
    // With no record (before LoadFrame, or after Unload) the badges keep whatever they showed.
    if (!maker) {
        return;
    }
    for (int i = 0; i < 6; ++i) {
        SetLectureStatusCnt(i, maker->counts[static_cast<size_t>(i)]);
    }
}

void TFrameLectureMakeUser::SetLectureStatusCnt(int index, qint32 count) {
    // index % 3 picks the status, so badge 0 (concept) and badge 3 (exam) both use "active". Show
    // receives the status picture, its greyed twin at kGreyedStatusOffset further on, and the
    // count.
    const int picture = LectureStatusIconIndex(kStatuses[static_cast<size_t>(index % 3)]);
    m_badges[static_cast<size_t>(index)].Show(m_context.icons.icon(TIconListId::ImgLectureStatus, picture),
                                              m_context.icons.icon(TIconListId::ImgLectureStatus,
                                                                   picture + kGreyedStatusOffset),
                                              count);
}

void TFrameLectureMakeUser::Unload() {
    maker = nullptr;
    userKey = 0;
    TSideCard::Unload();
}
