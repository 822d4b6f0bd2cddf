#include "app/WindowEffects.h"

#include <QGuiApplication>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QWidget>

namespace {

// How far a window slides on opening and closing.
constexpr int kSlideDistance = 40;

// A process-wide switch written only by ForceWindowAnimations and read by CanAnimateWindows,
// without any locking.
bool g_forceAnimations = false;

} // namespace

bool CanAnimateWindows() {
    return g_forceAnimations || QGuiApplication::platformName() != QLatin1String("offscreen");
}

void ForceWindowAnimations(bool force) { g_forceAnimations = force; }

void FadeWindow(QWidget* window, bool in, int milliseconds, std::function<void()> done) {
    if (!CanAnimateWindows()) {
        // Opacity is set to 1.0 whether fading in or out, so without animation a fade-out leaves
        // the window shown; only the animated path hides it.
        window->setWindowOpacity(1.0);
        if (done) {
            done();
        }
        return;
    }
    auto* animation = new QPropertyAnimation(window, "windowOpacity", window);
    animation->setDuration(milliseconds);
    animation->setStartValue(in ? 0.0 : 1.0);
    animation->setEndValue(in ? 1.0 : 0.0);
    QObject::connect(animation, &QPropertyAnimation::finished, window, [window, in, done] {
        if (!in) {
            window->hide();
            // Opacity goes back to 1.0 after hiding, so the next show does not start invisible.
            window->setWindowOpacity(1.0);
        }
        if (done) {
            done();
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlideWindowDown(QWidget* window, int milliseconds, std::function<void()> done) {
    if (!CanAnimateWindows()) {
        if (done) {
            done();
        }
        return;
    }
    // The current position is the end point. For example, a window at (100, 200) moves from (100,
    // 160) to (100, 200) while fading from 0 to 1.
    const QPoint target = window->pos();
    auto* group = new QParallelAnimationGroup(window);
    auto* move = new QPropertyAnimation(window, "pos", group);
    move->setDuration(milliseconds);
    move->setStartValue(target - QPoint(0, kSlideDistance));
    move->setEndValue(target);
    move->setEasingCurve(QEasingCurve::OutCubic);
    auto* fade = new QPropertyAnimation(window, "windowOpacity", group);
    fade->setDuration(milliseconds);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    group->addAnimation(move);
    group->addAnimation(fade);
    if (done) {
        // With window as the connection context, done is not called if the window is destroyed
        // before the group finishes.
        QObject::connect(group, &QAbstractAnimation::finished, window, std::move(done));
    }
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlideWindowUp(QWidget* window, int milliseconds) {
    if (!window || !CanAnimateWindows()) {
        return;
    }
    // The window may already be hidden: grab() paints it all the same.
    const QPixmap picture = window->grab();
    const QRect place = window->geometry();
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    auto* standIn = new QLabel(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                          Qt::NoDropShadowWindowHint);
    standIn->setObjectName(QStringLiteral("windowSlidingUp"));
    standIn->setAttribute(Qt::WA_TransparentForMouseEvents);
    standIn->setAttribute(Qt::WA_ShowWithoutActivating);
    standIn->setPixmap(picture);
    standIn->setGeometry(place);
    standIn->show();

    auto* group = new QParallelAnimationGroup(standIn);
    auto* move = new QPropertyAnimation(standIn, "pos", group);
    move->setDuration(milliseconds);
    move->setStartValue(place.topLeft());
    move->setEndValue(place.topLeft() - QPoint(0, kSlideDistance));
    move->setEasingCurve(QEasingCurve::InCubic);
    auto* fade = new QPropertyAnimation(standIn, "windowOpacity", group);
    fade->setDuration(milliseconds);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    group->addAnimation(move);
    group->addAnimation(fade);
    QObject::connect(group, &QAbstractAnimation::finished, standIn, &QObject::deleteLater);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}
