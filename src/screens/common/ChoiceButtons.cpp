/*
 * Builds rows of checkable tool buttons held together by an exclusive QButtonGroup. Each row keeps
 * two parallel vectors, m_buttons and m_codes, filled in the same loop step, so a button's index
 * is also its code's index. A click emits chosenChanged with that index and its code. Choose,
 * Release and SetChoice change the row without a click, so they emit nothing.
 */
#include "screens/common/ChoiceButtons.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

QToolButton* NewChoiceButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setProperty("choice", true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

TChoiceButtonRow::TChoiceButtonRow(const QString& objectName, const std::vector<TChoice>& choices, QWidget* parent,
                                   bool expanding)
    : QFrame(parent) {
    setObjectName(objectName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (const TChoice& choice : choices) {
        QToolButton* button = NewChoiceButton(choice.name, choice.caption, this);
        if (!choice.toolTip.isEmpty()) {
            button->setToolTip(choice.toolTip);
        }
        if (expanding) {
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }
        // Taken before the push_back, so it equals the button's position: the third choice gets 2.
        // The lambda reads code(index) at click time, so a code replaced later by SetChoice is the
        // one reported.
        const int index = static_cast<int>(m_buttons.size());
        connect(button, &QToolButton::clicked, this, [this, index] { Q_EMIT chosenChanged(index, code(index)); });
        m_group->addButton(button);
        layout->addWidget(button);
        m_buttons.push_back(button);
        m_codes.push_back(choice.code);
    }
    // Without expanding, the stretch keeps the buttons at their size and packs them to the left.
    if (!expanding) {
        layout->addStretch(1);
    }
}

// Returns -1 when no button is checked, as after Release or before any choice.
int TChoiceButtonRow::chosen() const {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->isChecked()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An index out of range is ignored. setChecked does not emit clicked, so chosenChanged stays
// silent.
void TChoiceButtonRow::Choose(int index) {
    if (index >= 0 && index < count()) {
        m_buttons[static_cast<size_t>(index)]->setChecked(true);
    }
}

void TChoiceButtonRow::Release() {
    // An exclusive group keeps one button pressed; it lets go for a moment.
    m_group->setExclusive(false);
    for (QToolButton* button : m_buttons) {
        button->setChecked(false);
    }
    m_group->setExclusive(true);
}

// Caption and code change together, and later clicks report the new code.
void TChoiceButtonRow::SetChoice(int index, const QString& caption, const QString& code) {
    m_buttons[static_cast<size_t>(index)]->setText(caption);
    m_codes[static_cast<size_t>(index)] = code;
}

std::vector<TChoice> StageChoices() {
    return {{u"btnGradeElem"_s, u"초등부"_s, u"elem"_s},
            {u"btnGradeMid"_s, u"중등부"_s, u"mid"_s},
            {u"btnGradeHigh"_s, u"고등부"_s, u"high"_s}};
}
