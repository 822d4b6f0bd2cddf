#pragma once

#include <QFrame>
#include <QPoint>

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
