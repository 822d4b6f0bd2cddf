/*
 * Builds and drives the card of one pattern. The card edits the pattern's name, order and type
 * locally, and shows up to four leader link exams, one per difficulty. Each leader is looked up
 * once on the server for its exam key and answer type. m_difficulty is the difficulty the user
 * last picked, and m_shown is the one whose leader the picture shows; they differ when the picked
 * difficulty has no leader. LoadFrame must come first, since ShowLeaders, RestoreEdits and the
 * preview all go through patInfo.
 */
#include "screens/linkexams/FramePat.h"

#include "model/JsonRead.h"
#include "net/Params.h"
#include "screens/common/OutsideText.h"
#include "screens/linkexams/LinkExamApi.h"
#include "store/Addressing.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

namespace {

// The border of the selected card, by the difficulty of the leader shown.
const QColor kDifficultyBorder[] = {QColor(92, 31, 180), QColor(144, 0, 0), QColor(197, 94, 3), QColor(27, 118, 13)};

// This is only the name edit's initial text; LoadFrame replaces it through RestoreEdits, so it
// appears only on a card that was never loaded.
const QString kNamePrompt = u"유형명을 입력하세요..."_s;

} // namespace

TFramePat::TFramePat(TScreenContext& context, TPictureFetcher& pictures, QWidget* parent)
    : TSideCard(context, pictures,
                {.objectName = u"TFramePat"_s,
                 .size = QSize(kWidth, kHeight),
                 .selectMark = QRect(8, 8, 22, 22),
                 .picture = QRect(8, 72, 278, 156),
                 .unselectedBorder = 1,
                 .otherFailureText = {}},
                parent) {
    labelPatKey = new QLabel(this);
    labelPatKey->setObjectName(u"labelPatKey"_s);
    labelPatKey->setGeometry(36, 8, 64, 22);
    labelPatKey->setToolTip(u"유형번호"_s);

    imagePatType = new TCardImage(this);
    imagePatType->setObjectName(u"imagePatType"_s);
    imagePatType->setGeometry(102, 9, 40, 20);
    imagePatType->setCursor(Qt::PointingHandCursor);
    // A left click cycles the type shown, but the record keeps its type until the screen saves the
    // edits.
    connect(imagePatType, &TCardImage::clicked, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers) {
        if (button == Qt::LeftButton) {
            imagePatTypeClick();
        }
    });

    for (int i = 0; i < 4; ++i) {
        auto* icon = new TCardImage(this);
        icon->setObjectName(u"imageDifficulty%1"_s.arg(i + 1));
        icon->setGeometry(150 + i * 40, 9, 34, 20);
        icon->setCursor(Qt::PointingHandCursor);
        const int difficulty = i + 1;
        // Every mouse button is reported along with the difficulty 1 to 4, and the screen decides
        // what each button does.
        connect(icon, &TCardImage::clicked, this, [this, difficulty](Qt::MouseButton button, Qt::KeyboardModifiers) {
            Q_EMIT difficultyPressed(this, difficulty, button);
        });
        imageDifficulty[static_cast<size_t>(i)] = icon;
    }

    editPatName = new QLineEdit(kNamePrompt, this);
    editPatName->setObjectName(u"editPatName"_s);
    editPatName->setGeometry(8, 38, 168, 26);
    editPatOrder = new QLineEdit(this);
    editPatOrder->setObjectName(u"editPatOrder"_s);
    editPatOrder->setGeometry(180, 38, 38, 26);
    editPatOrder->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editPatOrder->setToolTip(u"순서"_s);

    btnUpdate = new QPushButton(u"수정"_s, this);
    btnUpdate->setObjectName(u"btnUpdate"_s);
    btnUpdate->setProperty("compact", true);
    btnUpdate->setGeometry(222, 38, 44, 26);
    connect(btnUpdate, &QPushButton::clicked, this, [this] { Q_EMIT updateClicked(this); });
    btnDel = new QPushButton(u"삭제"_s, this);
    btnDel->setObjectName(u"btnDel"_s);
    btnDel->setProperty("compact", true);
    btnDel->setGeometry(270, 38, 44, 26);
    connect(btnDel, &QPushButton::clicked, this, [this] { Q_EMIT deleteClicked(this); });

    linkImagePreview = new TCardImage(this);
    linkImagePreview->setObjectName(u"linkImagePreview"_s);
    linkImagePreview->setGeometry(290, 72, 24, 24);
    linkImagePreview->setPixmap(context.icons.picture(u"common"_s, u"view_icon"_s));
    linkImagePreview->setToolTip(u"미리보기"_s);
    linkImagePreview->setCursor(Qt::PointingHandCursor);
    // The preview icon and the picture share this one handler, and both react to the left button
    // only.
    const auto preview = [this](Qt::MouseButton button, Qt::KeyboardModifiers) {
        if (button == Qt::LeftButton) {
            Q_EMIT previewClicked(this);
        }
    };
    connect(linkImagePreview, &TCardImage::clicked, this, preview);
    connect(imagePicture(), &TCardImage::clicked, this, preview);
}

void TFramePat::LoadFrame(TPatInfo* pat, int orderNo, bool inCart) {
    // pat is dereferenced below, so it must not be null. The card also writes itself into
    // pat_frame, which Unload clears.
    patInfo = pat;
    this->orderNo = orderNo;
    pat->pat_frame = this;
    bClicked = inCart;
    SelectedImage(true);
    current = false;
    labelPatKey->setText(QString::number(pat->pat_key));
    RestoreEdits();
    SetOutsideToolTip(editPatName, pat->pat_name);

    const TLeaders keys = LeadersOf(*pat);
    m_leaders = {};
    m_difficulty = 0;
    m_shown = 0;
    // The lowest difficulty with a leader is shown: it is looked at last.
    for (int d = 4; d >= 1; --d) {
        TLeader& leader = m_leaders[static_cast<size_t>(d - 1)];
        leader.linkExamKey = keys[static_cast<size_t>(d - 1)];
        // Every difficulty with a key is looked up, one server request each. With keys {0, 17, 0,
        // 42} for d1 to d4, the loop looks up d4 and then d2 and ends with m_difficulty = 2.
        if (leader.linkExamKey > 0) {
            LookUp(leader);
            m_difficulty = d;
        }
    }
    // When there is no leader at all, both values stay 0 and the picture shows the placeholder.
    m_shown = m_difficulty;
    ShowIcons();
    ShowPicture();
    show();
}

void TFramePat::Unload() {
    if (patInfo) {
        patInfo->pat_frame = nullptr;
    }
    patInfo = nullptr;
    current = false;
    TSideCard::Unload();
}

void TFramePat::ShowLeaders() {
    if (!patInfo) {
        return;
    }
    const TLeaders keys = LeadersOf(*patInfo);
    for (int i = 0; i < 4; ++i) {
        TLeader& leader = m_leaders[static_cast<size_t>(i)];
        // A leader whose key changed is reset with looked cleared, so its exam is fetched again;
        // unchanged leaders keep what was already looked up.
        if (leader.linkExamKey != keys[static_cast<size_t>(i)]) {
            leader = TLeader{keys[static_cast<size_t>(i)], 0, {}, false};
        }
    }
    // The card keeps its difficulty; the picture shows its leader when it
    // has one now, else the leader shown before if it stayed, else the first.
    if (hasLeader(m_difficulty)) {
        m_shown = m_difficulty;
    } else if (!hasLeader(m_shown)) {
        // The fallback is whatever FirstLeaderDifficulty picks from the new keys. When that is 0,
        // no lookup is made and the placeholder is shown.
        m_shown = FirstLeaderDifficulty(keys);
    }
    if (m_shown > 0) {
        LookUp(m_leaders[static_cast<size_t>(m_shown - 1)]);
    }
    ShowIcons();
    ShowPicture();
}

void TFramePat::LookUp(TLeader& leader) {
    if (leader.looked || leader.linkExamKey <= 0) {
        return;
    }
    // looked is set before the request, so a failed lookup is not retried until the key changes.
    // In that case the exam key stays 0 and the picture shows the placeholder.
    leader.looked = true;
    TPostResult result;
    TApiClient& api = m_context.session.api;
    api.PostRequest(api.Url(LinkExamApi("getLinkExamInfo.json")),
                    AddIntParam(u"pLinkExamKey"_s, leader.linkExamKey, QString()), u"form"_s, result, true);
    // result is read right after PostRequest returns, so the call must have filled it by then.
    if (result.ret) {
        leader.examKey = JsonInt(result.value(), "exam_key");
        leader.examType = JsonText(result.value(), "exam_type");
    }
}

bool TFramePat::hasLeader(int difficulty) const {
    // The range check keeps 0, the value of m_shown and m_difficulty before any leader exists,
    // from indexing the array.
    return difficulty >= 1 && difficulty <= 4 && m_leaders[static_cast<size_t>(difficulty - 1)].linkExamKey > 0;
}

qint32 TFramePat::leaderExamKey() const {
    return hasLeader(m_shown) ? m_leaders[static_cast<size_t>(m_shown - 1)].examKey : 0;
}

QString TFramePat::leaderExamType() const {
    return hasLeader(m_shown) ? m_leaders[static_cast<size_t>(m_shown - 1)].examType : QString();
}

QPoint TFramePat::imageCardScreenPos() const { return imagePicture()->mapToGlobal(QPoint(0, 0)); }

void TFramePat::SetDifficulty(int difficulty) {
    if (difficulty < 1 || difficulty > 4) {
        return;
    }
    // The difficulty is kept even when it has no leader, so the icon row and the border stop
    // marking any leader as picked.
    m_difficulty = difficulty;
    // A difficulty without a leader leaves the picture as it was.
    if (hasLeader(difficulty)) {
        LookUp(m_leaders[static_cast<size_t>(difficulty - 1)]);
        m_shown = difficulty;
        ShowPicture();
    }
    ShowIcons();
}

void TFramePat::SetCurrent(bool value) {
    TSideCard::SetCurrent(value);
    ShowIcons();
}

void TFramePat::ShowPicture() {
    const QString base = m_context.session.settings.serverUrl;
    if (leaderExamKey() > 0) {
        LoadServerPicture(GetPreviewUrl(base, leaderExamKey(), u"exam"_s, u"card"_s, leaderExamType()));
    } else {
        LoadServerPicture(base + u"/websvr/contents/common/exam/empty/represent_exam_empty.png"_s);
    }
    // Without an exam key there is nothing to preview, so the preview icon is disabled.
    linkImagePreview->setEnabled(leaderExamKey() > 0);
}

void TFramePat::ShowIcons() {
    for (int d = 1; d <= 4; ++d) {
        TCardImage* icon = imageDifficulty[static_cast<size_t>(d - 1)];
        // Three looks: no leader, a leader, and the leader the selected card
        // shows.
        QString look;
        if (!hasLeader(d)) {
            look = u"_d"_s;
        } else if (current && d == m_difficulty) {
            look = u"_r"_s;
        }
        icon->setPixmap(m_context.icons.picture(u"exam"_s, u"dif%1%2"_s.arg(d).arg(look)));
        // tag carries the leader's link exam key, or 0 when there is none.
        icon->tag = m_leaders[static_cast<size_t>(d - 1)].linkExamKey;
        icon->setToolTip(hasLeader(d) ? u"대표문항 링크번호 %1"_s.arg(icon->tag) : u"대표문항 없음"_s);
    }
}

void TFramePat::imagePatTypeClick() {
    // Only m_type changes here; the record's pat_type is saved later by the screen's update.
    m_type = NextPatType(m_type);
    ShowType();
}

void TFramePat::ShowType() {
    // A type that PatTypeOrder does not know shows the "other" icon, while the tooltip and
    // whatsThis keep the actual value.
    const QString shown = PatTypeOrder(m_type) >= 0 ? m_type : u"other"_s;
    imagePatType->setPixmap(m_context.icons.picture(u"pat"_s, shown));
    imagePatType->setWhatsThis(m_type);
    imagePatType->setToolTip(u"유형타입: %1 (눌러서 바꾸기)"_s.arg(m_type));
}

QString TFramePat::editedName() const { return editPatName->text(); }

QString TFramePat::editedOrder() const { return editPatOrder->text(); }

void TFramePat::RestoreEdits() {
    // Without a record, the edits are left as they are.
    if (!patInfo) {
        return;
    }
    editPatName->setText(patInfo->pat_name);
    // The cursor goes to the start so a long name shows its beginning.
    editPatName->setCursorPosition(0);
    editPatOrder->setText(QString::number(patInfo->block_order));
    m_type = patInfo->pat_type;
    ShowType();
}

void TFramePat::paintEvent(QPaintEvent* event) {
    // A card that is not current, or whose picked difficulty has no leader, paints like any other
    // card. The colored border needs m_difficulty in 1 to 4, which hasLeader guarantees.
    if (!current || !hasLeader(m_difficulty)) {
        TCardBase::paintEvent(event);
        return;
    }
    // QFrame's painting is called directly, bypassing TCardBase's own. A 2-pixel border in the
    // difficulty's color is drawn inset by one pixel so the whole pen stays inside the card.
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(kDifficultyBorder[m_difficulty - 1], 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

