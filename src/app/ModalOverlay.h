#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

// The translucent gray cover (TFormGray) over the main window while any modal
// dialog or message box is open: it is shown when the first one appears and
// hidden when the last one goes away.
class TFormGray : public QWidget {
    Q_OBJECT
public:
    explicit TFormGray(QWidget* mainWindow);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Watches the whole application for modal windows and keeps the overlay in
// step with them.
class TModalOverlay : public QObject {
    Q_OBJECT
public:
    explicit TModalOverlay(QWidget* mainWindow);
    ~TModalOverlay() override;

    TFormGray* overlay() const { return m_overlay; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Update();

    QWidget* m_mainWindow;
    TFormGray* m_overlay;
    QSet<QObject*> m_openModals;
};
