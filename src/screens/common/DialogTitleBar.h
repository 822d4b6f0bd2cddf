#pragma once

#include <QDialog>
#include <QFrame>
#include <QPoint>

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
    // Where the bar was grabbed, relative to the dialog, while dragging.
    QPoint m_dragOffset;
    bool m_dragging = false;
};

// A frameless modal dialog of the program: the title bar on top, a 2-pixel
// grey border around it, Escape closes it with Cancel. The dialog fills
// body().
class TFramedDialog : public QDialog {
    Q_OBJECT
public:
    TFramedDialog(const QString& objectName, const QString& title, const QString& hint, QWidget* parent);

protected:
    QVBoxLayout* body() const { return m_body; }
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_body = nullptr;
};
