#include "screens/linkexams/FrameLinkExamPat.h"

#include "screens/common/DragObject.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QColor kSelectedBorder(0, 153, 255);
const QColor kBorder(160, 160, 160);
} // namespace

qint32 GetDifficultyExamCnt(const TLinkExamPatInfo& pat, const QString& hint) {
    if (hint == "all"_L1) {
        return pat.exam_cnt;
    }
    if (hint == "d1"_L1) {
        return pat.d1_exam_cnt;
    }
    if (hint == "d2"_L1) {
        return pat.d2_exam_cnt;
    }
    if (hint == "d3"_L1) {
        return pat.d3_exam_cnt;
    }
    if (hint == "d4"_L1) {
        return pat.d4_exam_cnt;
    }
    return 0;
}

// ---- panel rules ------------------------------------------------------------------

TPatPanelRules::TPatPanelRules() = default;

void TPatPanelRules::Load(const TLinkExamPatInfo& pat) {
    for (int i = 0; i < 5; ++i) {
        m_row.SetCount(i, GetDifficultyExamCnt(pat, kHints[static_cast<size_t>(i)]));
    }
    m_row.SelectAll();
    m_cleared = true;
}

bool TPatPanelRules::Click(int panel) {
    if (panel < 0 || panel >= 5 || m_row.count(panel) <= 0) {
        return false;
    }
    if (m_cleared) {
        // Nothing was selected: the click chooses this panel alone.
        m_cleared = false;
        m_row.SelectAll();
        if (panel == 0) {
            return true;
        }
    }
    return m_row.Click(panel);
}

void TPatPanelRules::Clear() { m_cleared = true; }

void TPatPanelRules::SelectAllIfNone() {
    if (m_cleared) {
        m_row.SelectAll();
        m_cleared = false;
    }
}

QStringList TPatPanelRules::SelectedDifficulties() const {
    QStringList chosen;
    for (int i = 1; i < 5; ++i) {
        if (isSelected(i)) {
            chosen << kHints[static_cast<size_t>(i)];
        }
    }
    return chosen;
}

// ---- panels -------------------------------------------------------------------------

TPatPanel::TPatPanel(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 4, 3, 3);
    layout->setSpacing(2);
    image = new QLabel(this);
    image->setAlignment(Qt::AlignCenter);
    count = new QLabel(u"0"_s, this);
    count->setAlignment(Qt::AlignCenter);
    layout->addWidget(image);
    layout->addWidget(count);
}

void TPatPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(tag == 1 ? kSelectedBorder : kBorder, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

// ---- the card --------------------------------------------------------------------------

TFrameLinkExamPat::TFrameLinkExamPat(const TIconLists& icons, QWidget* parent) : QFrame(parent), m_icons(icons) {
    setObjectName(u"frameLinkExamPat"_s);
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_StyledBackground, true);
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);

    imageMove = new QLabel(this);
    imageMove->setObjectName(u"imageMove"_s);
    imageMove->setGeometry(5, 5, 18, 18);
    imageMove->setPixmap(icons.picture(u"exam"_s, u"move"_s).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imageMove->setCursor(Qt::SizeAllCursor);

    labelPatName = new QLabel(this);
    labelPatName->setObjectName(u"labelPatName"_s);
    labelPatName->setGeometry(27, 4, kWidth - 32, 20);

    const char* countNames[] = {"labelPatAllCnt", "labelDifficulty1Cnt", "labelDifficulty2Cnt", "labelDifficulty3Cnt",
                                "labelDifficulty4Cnt"};
    const char* imageNames[] = {"imageDifficultyAll", "imageDifficulty1", "imageDifficulty2", "imageDifficulty3",
                                "imageDifficulty4"};
    constexpr int panelWidth = 42;
    constexpr int gap = 2;
    for (int i = 0; i < 5; ++i) {
        auto* panel = new TPatPanel(u"panelDiff%1"_s.arg(i), this);
        panel->setGeometry(3 + i * (panelWidth + gap), 27, panelWidth, 50);
        panel->setToolTip(TPatPanelRules::kHints[static_cast<size_t>(i)]);
        panel->image->setObjectName(QString::fromLatin1(imageNames[i]));
        panel->count->setObjectName(QString::fromLatin1(countNames[i]));
        if (i == 0) {
            panel->image->setText(u"전체"_s);
        }
        m_panels[static_cast<size_t>(i)] = panel;
    }
    ShowPanels();
}

void TFrameLinkExamPat::LoadFrame(TLinkExamPatInfo* data) {
    bClicked = false;
    patInfo = data;
    labelPatName->setText(data ? data->pat_name : QString());
    labelPatName->setToolTip(labelPatName->text());
    if (data) {
        m_rules.Load(*data);
    } else {
        m_rules.Load(TLinkExamPatInfo{});
    }
    for (int i = 0; i < 5; ++i) {
        SetDifficultyExamCnt(i, m_rules.count(i));
    }
    ShowPanels();
    update();
}

void TFrameLinkExamPat::SetDifficultyExamCnt(int panel, qint32 count) {
    TPatPanel* widget = m_panels[static_cast<size_t>(panel)];
    widget->count->setText(QString::number(std::max(count, 0)));
    if (panel > 0) {
        // Greyed while the pattern has no exam of the difficulty.
        widget->image->setPixmap(m_icons.icon(TIconListId::ImgDifficulty, count > 0 ? panel - 1 : panel + 3));
    }
}

void TFrameLinkExamPat::ShowPanels() {
    for (int i = 0; i < 5; ++i) {
        TPatPanel* widget = m_panels[static_cast<size_t>(i)];
        widget->tag = m_rules.isSelected(i) ? 1 : 0;
        widget->DrawPanelBorder();
    }
}

void TFrameLinkExamPat::onClickFrame(bool selected) {
    bClicked = selected;
    if (selected) {
        m_rules.SelectAllIfNone();
    } else {
        m_rules.Clear();
    }
    ShowPanels();
    update();
}

void TFrameLinkExamPat::onClickDifficulty(int panel) {
    if (m_rules.Click(panel)) {
        ShowPanels();
    }
}

void TFrameLinkExamPat::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int width = bClicked ? 2 : 1;
    painter.setPen(QPen(bClicked ? kSelectedBorder : kBorder, width));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = width / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

void TFrameLinkExamPat::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    Q_EMIT clicked(this);
    for (int i = 0; i < 5; ++i) {
        TPatPanel* widget = m_panels[static_cast<size_t>(i)];
        if (widget->geometry().contains(m_pressPos)) {
            Q_EMIT difficultyClicked(this, i);
            break;
        }
    }
}

void TFrameLinkExamPat::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed && event->buttons().testFlag(Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressed = false;
        Q_EMIT dragRequested(this);
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void TFrameLinkExamPat::contextMenuEvent(QContextMenuEvent* event) {
    Q_EMIT menuRequested(this, event->globalPos());
    event->accept();
}

void TFrameLinkExamPat::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsDrop && acceptsDrop(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TFrameLinkExamPat::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptsDrop && acceptsDrop(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TFrameLinkExamPat::dropEvent(QDropEvent* event) {
    if (!acceptsDrop || !acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT dropped(this, event->mimeData());
}
