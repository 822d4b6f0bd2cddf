/*
 * Implements the shared transfer window. The constructor lays out a title and two bars and arms a
 * single-shot timer; the first show places the window and starts that timer, whose timeout
 * launches the worker thread. The worker calls the subclass's Work with a listener whose callbacks
 * post bar updates back to the window's thread, then posts Finish, which joins the thread and
 * closes the dialog. Close, Escape and reject all go to RequestStop, which sets the atomic cancel
 * flag handed to the work through the listener.
 */
#include "net/dialogs/TransferForm.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kStartDelayMs = 100;
}

TTransferForm::TTransferForm(const QString& caption, const QString& timerName,
                             std::function<QString(int, int)> totalText, QWidget* parent)
    : QDialog(parent), m_totalText(std::move(totalText)) {
    setWindowTitle(caption);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    labelTitle = new QLabel(this);
    labelTitle->setObjectName(QStringLiteral("labelTitle"));
    gaugeCurrent = new QProgressBar(this);
    gaugeCurrent->setObjectName(QStringLiteral("gaugeCurrent"));
    gaugeCurrent->setRange(0, 100);
    gaugeCurrent->setValue(0);
    gaugeCurrent->setFormat(QStringLiteral("%p%"));
    gaugeTotal = new QProgressBar(this);
    gaugeTotal->setObjectName(QStringLiteral("gaugeTotal"));
    // A range of 0 to 0 shows a busy bar until SetTotal gives the real total.
    gaugeTotal->setRange(0, 0);

    auto* currentCaption = new QLabel(QStringLiteral("현재 파일"), this);
    currentCaption->setObjectName(QStringLiteral("labelGaugeCaption"));
    auto* totalCaption = new QLabel(QStringLiteral("전체"), this);
    totalCaption->setObjectName(QStringLiteral("labelGaugeCaption"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 20);
    layout->setSpacing(6);
    layout->addWidget(labelTitle);
    layout->addSpacing(6);
    layout->addWidget(currentCaption);
    layout->addWidget(gaugeCurrent);
    layout->addSpacing(4);
    layout->addWidget(totalCaption);
    layout->addWidget(gaugeTotal);
    setFixedSize(440, 176);

    m_timer = new QTimer(this);
    m_timer->setObjectName(timerName);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kStartDelayMs);
    connect(m_timer, &QTimer::timeout, this, &TTransferForm::StartWork);
}

TTransferForm::~TTransferForm() {
    StopWork();
}

void TTransferForm::StopWork() {
    // The flag is set before the join so a running Work can see it and return; a second call finds
    // nothing joinable.
    m_cancel = true;
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void TTransferForm::SetTotal(int position, int total) {
    gaugeTotal->setRange(0, total);
    gaugeTotal->setFormat(m_totalText(position, total));
    gaugeTotal->setValue(position);
}

void TTransferForm::PlaceOnScreen() {
    CentreOnScreen(*this, false);
}

void TTransferForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        PlaceOnScreen();
        m_timer->start();
    }
}

void TTransferForm::closeEvent(QCloseEvent* event) {
    if (m_finished) {
        QDialog::closeEvent(event);
        return;
    }
    // The window goes once the worker has stopped.
    event->ignore();
    RequestStop();
}

void TTransferForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        RequestStop();
    }
    // No other key does anything here.
    event->accept();
}

void TTransferForm::reject() {
    if (m_finished) {
        QDialog::reject();
    } else {
        RequestStop();
    }
}

void TTransferForm::RequestStop() {
    if (m_finished || m_stopRequested) {
        return;
    }
    m_stopRequested = true;
    m_cancel = true;
    labelTitle->setText(QStringLiteral("전송을 멈추는 중입니다..."));
    // If the timer has not fired, no worker exists, so Finish runs here at once.
    if (!m_worker.joinable()) {
        // Stopped before the work began: nothing to wait for.
        m_timer->stop();
        Finish(false, QStringLiteral("파일 전송이 취소되었습니다."));
    }
}

void TTransferForm::Post(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void TTransferForm::StartWork() {
    TTransferListener listener;
    listener.cancel = &m_cancel;
    // Runs on the worker; the bar is reset to 0 through a posted call, and m_postedPercent is set
    // to match it.
    listener.fileStarted = [this](qint64) {
        m_postedPercent = 0;
        Post([this] {
            gaugeCurrent->setRange(0, 100);
            gaugeCurrent->setValue(0);
        });
    };
    listener.bytesMoved = [this](qint64 done, qint64 total) {
        // Integer percentage clamped to 0..100, and 0 when the total is unknown: 512 of 2048 bytes
        // gives 25. Only changed values are posted, so repeated reports add nothing to the
        // window's queue.
        const int percent = total > 0 ? static_cast<int>(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0;
        if (percent != m_postedPercent) {
            m_postedPercent = percent;
            Post([this, percent] { gaugeCurrent->setValue(percent); });
        }
    };
    listener.totalChanged = [this](int position, int total) {
        Post([this, position, total] { SetTotal(position, total); });
    };
    // The listener is copied into the thread, so its callbacks outlive this function. They capture
    // this, which stays valid because StopWork joins before destruction.
    m_worker = std::thread([this, listener] {
        QString errorText;
        const bool ok = Work(listener, errorText);
        // Finish is posted rather than called, so it runs on the window's thread, where it can
        // join this thread and close the dialog.
        Post([this, ok, errorText] { Finish(ok, errorText); });
    });
}

void TTransferForm::Finish(bool ok, const QString& errorText) {
    if (m_worker.joinable()) {
        m_worker.join();
    }
    m_finished = true;
    m_errorText = errorText;
    // A stop asked for while the last bytes arrived does not undo the work.
    if (ok) {
        m_stopRequested = false;
    }
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void CentreOnScreen(QWidget& window, bool clampToWorkArea) {
    const QScreen* screen = window.screen();
    if (!screen) {
        return;
    }
    const QRect area = screen->geometry();
    // Centred on the full screen geometry: a 440-wide window on a 1920-wide screen with its left
    // edge at 0 gets x 740.
    QPoint topLeft(area.left() + (area.width() - window.width()) / 2,
                   area.top() + (area.height() - window.height()) / 2);
    if (clampToWorkArea) {
        const QRect work = screen->availableGeometry();
        // Only the left and top edges are clamped; a window larger than the work area can still
        // reach past its right or bottom edge.
        topLeft.setX(std::max(topLeft.x(), work.left()));
        topLeft.setY(std::max(topLeft.y(), work.top()));
    }
    window.move(topLeft);
}
