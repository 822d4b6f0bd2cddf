#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs the step once a modal window of type T is open (tests queue it before
// the code under test calls exec()). Gives up after about five seconds.
template <typename T>
void WhenModal(std::function<void(T*)> step, int triesLeft = 500) {
    QTimer::singleShot(10, [step = std::move(step), triesLeft]() mutable {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            step(window);
        } else if (triesLeft > 0) {
            WhenModal<T>(std::move(step), triesLeft - 1);
        }
    });
}
