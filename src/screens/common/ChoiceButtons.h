#pragma once

#include <QFrame>
#include <QString>

#include <vector>

class QButtonGroup;
class QToolButton;

// One button of a choice row: its object name, caption and the code it
// stands for (a stage id, a year, a number of months).
struct TChoice {
    QString name;
    QString caption;
    QString code;
    QString toolTip = {};
};

// A checkable button in the look of the choice rows (stage, revision,
// grade, period and year buttons).
QToolButton* NewChoiceButton(const QString& name, const QString& caption, QWidget* parent);

// A row of buttons of which one at a time is pressed: the school stages, a
// curriculum revision, periods and years. A click presses the button and
// reports it; the screen may also press one, or release them all, without a
// report.
class TChoiceButtonRow : public QFrame {
    Q_OBJECT
public:
    // expanding: the buttons share the row's width.
    TChoiceButtonRow(const QString& objectName, const std::vector<TChoice>& choices, QWidget* parent = nullptr,
                     bool expanding = false);

    int count() const { return static_cast<int>(m_buttons.size()); }
    QToolButton* button(int index) const { return m_buttons[static_cast<size_t>(index)]; }
    const QString& code(int index) const { return m_codes[static_cast<size_t>(index)]; }
    // The pressed button, or -1.
    int chosen() const;
    QString chosenCode() const { return chosen() >= 0 ? code(chosen()) : QString(); }

    // Presses a button without reporting it.
    void Choose(int index);
    // Releases every button.
    void Release();
    // A button shows another caption and stands for another code (the years
    // of this year and the years before).
    void SetChoice(int index, const QString& caption, const QString& code);

Q_SIGNALS:
    void chosenChanged(int index, const QString& code);

private:
    QButtonGroup* m_group = nullptr;
    std::vector<QToolButton*> m_buttons;
    std::vector<QString> m_codes;
};

// The three school stages: btnGradeElem "초등부" (elem), btnGradeMid "중등부"
// (mid), btnGradeHigh "고등부" (high).
std::vector<TChoice> StageChoices();
