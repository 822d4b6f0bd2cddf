#include "app/WindowEffects.h"

#include <QGuiApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

bool CanAnimateWindows() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

void FadeWindow(QWidget* window, bool in, int milliseconds, std::function<void()> done) {
    if (!CanAnimateWindows()) {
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
            window->setWindowOpacity(1.0);
        }
        if (done) {
            done();
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlideWindowDown(QWidget* window, int milliseconds) {
    if (!CanAnimateWindows()) {
        return;
    }
    const QPoint target = window->pos();
    auto* group = new QParallelAnimationGroup(window);
    auto* move = new QPropertyAnimation(window, "pos", group);
    move->setDuration(milliseconds);
    move->setStartValue(target - QPoint(0, 40));
    move->setEndValue(target);
    move->setEasingCurve(QEasingCurve::OutCubic);
    auto* fade = new QPropertyAnimation(window, "windowOpacity", group);
    fade->setDuration(milliseconds);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    group->addAnimation(move);
    group->addAnimation(fade);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}
