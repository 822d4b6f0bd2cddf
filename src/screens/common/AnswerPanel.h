#pragma once

#include "screens/common/IconLists.h"

#include <QGroupBox>
#include <QList>
#include <QString>

#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

// A small picture button of the info dialogs (no frame, no focus).
QToolButton* NewIconButton(const QString& name, const QString& hint, QWidget* parent);
// Shows the picture on the button at the picture's own size.
void SetButtonPicture(QToolButton* button, const QPixmap& picture);

// What the two info dialogs call the parts of their answer box.
struct TAnswerPanelNames {
    QString choice;     // a choice button's name, with %1 for its number ("imageChoice%1")
    QString choiceHint; // its hint, with %1 for its number ("%1번 보기")
    QString formula;    // the name of "수식입력기"
    bool clickableChoices = true;
};

// The "정답" box of the exam and link exam info dialogs: the five objective
// choices as numbered pictures (the chosen ones marked "selected"), the
// short answer with "수식입력기", and a note for the other answer types.
// The dialog decides which part shows and what the choices and text are.
class TAnswerPanel : public QGroupBox {
    Q_OBJECT
public:
    TAnswerPanel(const TIconLists& icons, const TAnswerPanelNames& names, QWidget* parent);

    // Shows the objective part, the short-answer part, or the note.
    void ShowPart(bool objective, bool shortAnswer);
    // Marks the chosen choices (numbers 1 to 5).
    void ShowChoices(const QList<int>& chosen);
    void ShowAnswerText(const QString& text);

    QWidget* panelObjAnswer = nullptr;
    std::array<QToolButton*, 5> imageChoice{};
    QWidget* panelSbjAnswer = nullptr;
    QPlainTextEdit* memoAnswer = nullptr;
    QPushButton* btnFormulaEditor = nullptr;
    QLabel* labelNoAnswerPanel = nullptr;

Q_SIGNALS:
    void choiceClicked(int choice);
    void formulaEditorClicked();

private:
    const TIconLists& m_icons;
};
