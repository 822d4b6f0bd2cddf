#pragma once

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPointer>

class QVBoxLayout;

class QLabel;
class QToolButton;

// The title bar of the program's frameless dialogs: the title on the left, a
// quiet hint beside it, the close button on the right. Dragging the bar (or
// its labels) moves the dialog. The close button only reports the click
// (closeClicked); the dialog decides how it closes. Its parts carry the
// names the skin styles: panelTitle, labelTitle, labelTitleHint, btnClose.
class TDialogTitleBar : public QFrame {
    Q_OBJECT
public:
    TDialogTitleBar(const QString& title, const QString& hint, QWidget* dialog);
    ~TDialogTitleBar() override;

    void setTitle(const QString& title);
    QLabel* titleLabel() const { return m_title; }
    QLabel* hintLabel() const { return m_hint; }
    QToolButton* closeButton() const { return m_close; }
    // Dragging this control (a name shown under the bar, say) moves the
    // dialog as the bar does.
    void addGrip(QWidget* grip);

    static constexpr int kHeight = 30;

Q_SIGNALS:
    void closeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QToolButton* m_close = nullptr;
    // What drags the dialog besides the bar itself.
    QList<QPointer<QWidget>> m_grips;
    // Where the bar was grabbed, relative to the dialog, while dragging.
    QPoint m_dragOffset;
    bool m_dragging = false;
};

// A frameless modal dialog of the program: the title bar on top, a 2-pixel
// grey border around it. The dialog fills body(), or places its own controls
// below contentTop(). The bar shows the window title and follows it when it
// changes. Escape and the close button close the dialog with Cancel unless
// the dialog gives them other results (setLeaveResults); the key is Escape
// alone, without modifiers.
class TFramedDialog : public QDialog {
    Q_OBJECT
public:
    TFramedDialog(const QString& objectName, const QString& title, const QString& hint, QWidget* parent);

    TDialogTitleBar* titleBar() const { return m_bar; }

    // The border's width, and where the space under the title bar begins.
    static constexpr int kBorder = 2;
    static constexpr int contentTop() { return kBorder + TDialogTitleBar::kHeight; }

protected:
    QVBoxLayout* body() const { return m_body; }
    // What Escape and the close button end the dialog with: Accepted goes
    // through accept(), Rejected through reject().
    void setLeaveResults(DialogCode escape, DialogCode closeButton);
    // Dragging the control moves the dialog, as the title bar does.
    void addDragGrip(QWidget* grip);

    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Leave(DialogCode result);

    TDialogTitleBar* m_bar = nullptr;
    QVBoxLayout* m_body = nullptr;
    DialogCode m_escapeResult = Rejected;
    DialogCode m_closeResult = Rejected;
};
