#pragma once

#include "net/Transfer.h"

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

class QLabel;
class QProgressBar;
class QTimer;

// What the download and upload dialogs share: a title, the bar of the
// current file (percentage) and the bar of the batch (with a text), a
// one-shot timer that starts the work 100 ms after the window is shown, and
// a worker thread that moves the bytes while this window keeps painting.
// Progress reaches the bars through queued calls. The window has no buttons;
// it closes itself with Accepted when the work finished and Rejected when it
// failed (errorText says why). Closing it or pressing Escape stops the work:
// the file on its way is abandoned (nothing of it is kept), files completed
// before stay, and the window closes with Rejected once the worker has let
// go.
class TTransferForm : public QDialog {
    Q_OBJECT
public:
    ~TTransferForm() override;

    const QString& errorText() const { return m_errorText; }
    // The user stopped the work (close or Escape) before it ended.
    bool stoppedByUser() const { return m_stopRequested; }

    QLabel* labelTitle = nullptr;
    QProgressBar* gaugeCurrent = nullptr;
    QProgressBar* gaugeTotal = nullptr;

protected:
    // timerName: the object name of the start timer; totalText: the text of
    // the batch bar for a position and a total.
    TTransferForm(const QString& caption, const QString& timerName,
                  std::function<QString(int, int)> totalText, QWidget* parent);

    // Runs on the worker thread; true when the work finished. The listener
    // moves the bars. errorText is set from the worker's failure text.
    virtual bool Work(const TTransferListener& listener, QString& errorText) = 0;
    // Where the window goes when it is shown.
    virtual void PlaceOnScreen();

    void SetTotal(int position, int total);
    // Stops the worker (asking the transfer to end) and waits for it. The
    // dialogs call it in their destructors, before their own members go.
    void StopWork();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public Q_SLOTS:
    void reject() override;

private:
    void StartWork();
    // Close and Escape: asks the worker to stop (or ends a work that never
    // started).
    void RequestStop();
    void Finish(bool ok, const QString& errorText);
    // Runs fn on this window's thread, after the calls posted before it.
    void Post(std::function<void()> fn);

    QTimer* m_timer = nullptr;
    std::function<QString(int, int)> m_totalText;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    bool m_started = false;
    bool m_finished = false;
    bool m_stopRequested = false;
    // Worker side only: the last percentage posted to the current bar.
    int m_postedPercent = -1;
    QString m_errorText;
};

// Centres the window on its screen; with clampToWorkArea its top-left corner
// is kept inside the screen's work area.
void CentreOnScreen(QWidget& window, bool clampToWorkArea);
