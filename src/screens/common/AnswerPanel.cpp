/*
 * Builds the answer group box of the info dialogs as three parts stacked in one vertical layout: a
 * row of five numbered choice buttons, a read-only answer text with the formula-editor button, and
 * a note. The dialog shows one of these parts with ShowPart and fills them with ShowChoices and
 * ShowAnswerText. Clicks are passed out as signals (choiceClicked with the choice number from 1 to
 * 5, and formulaEditorClicked), so the panel itself changes no answer. ShowChoices takes each
 * choice's picture from the ImgNumbers list: unmarked choices use positions 0 to 4 and marked ones
 * positions 5 to 9.
 */
#include "screens/common/AnswerPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The buttons never take keyboard focus, so clicking one leaves the focus where it was. With
// auto-raise, no frame is drawn until the mouse is over the button.
QToolButton* NewIconButton(const QString& name, const QString& hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The icon size is set only for a non-null picture. A null picture clears the icon and keeps the
// size set before.
void SetButtonPicture(QToolButton* button, const QPixmap& picture) {
    button->setIcon(QIcon(picture));
    if (!picture.isNull()) {
        button->setIconSize(picture.deviceIndependentSize().toSize());
    }
}

// m_icons is a reference, so the icon lists must outlive the panel.
TAnswerPanel::TAnswerPanel(const TIconLists& icons, const TAnswerPanelNames& names, QWidget* parent)
    : QGroupBox(u"정답"_s, parent), m_icons(icons) {
    setObjectName(u"groupAnswer"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);

    panelObjAnswer = new QFrame(this);
    panelObjAnswer->setObjectName(u"panelObjAnswer"_s);
    auto* choices = new QHBoxLayout(panelObjAnswer);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(4);
    for (int i = 0; i < 5; ++i) {
        // The name pattern gets the 1-based number: "imageChoice%1" gives imageChoice1 to
        // imageChoice5.
        QToolButton* button = NewIconButton(names.choice.arg(i + 1), names.choiceHint.arg(i + 1), panelObjAnswer);
        // When choices are not clickable, no signal is connected and the cursor stays an arrow, so
        // the buttons only display the answer.
        if (names.clickableChoices) {
            connect(button, &QToolButton::clicked, this, [this, i] { Q_EMIT choiceClicked(i + 1); });
        } else {
            button->setCursor(Qt::ArrowCursor);
        }
        imageChoice[static_cast<size_t>(i)] = button;
        choices->addWidget(button);
    }
    choices->addStretch(1);
    layout->addWidget(panelObjAnswer);

    panelSbjAnswer = new QFrame(this);
    panelSbjAnswer->setObjectName(u"panelSbjAnswer"_s);
    auto* sbj = new QHBoxLayout(panelSbjAnswer);
    sbj->setContentsMargins(0, 0, 0, 0);
    memoAnswer = new QPlainTextEdit(panelSbjAnswer);
    memoAnswer->setObjectName(u"memoAnswer"_s);
    memoAnswer->setReadOnly(true);
    memoAnswer->setFixedHeight(64);
    memoAnswer->setPlaceholderText(u"등록된 정답이 없습니다"_s);
    sbj->addWidget(memoAnswer, 1);
    btnFormulaEditor = new QPushButton(u"수식입력기"_s, panelSbjAnswer);
    btnFormulaEditor->setObjectName(names.formula);
    // Without auto-default, this button does not become the dialog's default button when it has
    // focus, so Enter does not open the browser.
    btnFormulaEditor->setAutoDefault(false);
    btnFormulaEditor->setCursor(Qt::PointingHandCursor);
    btnFormulaEditor->setToolTip(
        u"웹 브라우저에서 주관식 정답을 입력합니다. 브라우저를 닫으면 정답을 다시 읽어 옵니다."_s);
    // The click is passed on as the panel's own signal. The dialog decides what opening the editor
    // does.
    connect(btnFormulaEditor, &QPushButton::clicked, this, &TAnswerPanel::formulaEditorClicked);
    sbj->addWidget(btnFormulaEditor, 0, Qt::AlignTop);
    layout->addWidget(panelSbjAnswer);

    labelNoAnswerPanel = new QLabel(u"서술형 문항의 정답은 이 창에서 다루지 않습니다."_s, this);
    labelNoAnswerPanel->setObjectName(u"labelNoAnswerPanel"_s);
    labelNoAnswerPanel->setProperty("note", true);
    layout->addWidget(labelNoAnswerPanel);
}

// Both parts may show at once. The formula button is hidden along with its part, and the note
// shows only when neither part does.
void TAnswerPanel::ShowPart(bool objective, bool shortAnswer) {
    panelObjAnswer->setVisible(objective);
    panelSbjAnswer->setVisible(shortAnswer);
    btnFormulaEditor->setVisible(shortAnswer);
    labelNoAnswerPanel->setVisible(!objective && !shortAnswer);
}

// For example, with chosen {2} the button at i = 1 gets picture 6 and selected true, and the other
// buttons get pictures 0, 2, 3 and 4 with selected false. Numbers outside 1 to 5 match no button.
void TAnswerPanel::ShowChoices(const QList<int>& chosen) {
    for (int i = 0; i < 5; ++i) {
        const bool marked = chosen.contains(i + 1);
        QToolButton* button = imageChoice[static_cast<size_t>(i)];
        SetButtonPicture(button, m_icons.icon(TIconListId::ImgNumbers, marked ? i + 5 : i));
        button->setProperty("selected", marked);
    }
}

void TAnswerPanel::ShowAnswerText(const QString& text) {
    memoAnswer->setPlainText(text);
}
