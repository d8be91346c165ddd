// Acting on a modal dialog the module opens: the action runs from inside the dialog's own event
// loop once a dialog of the wanted type is the active modal widget. A dialog that never shows
// leaves the action unrun; the caller checks that it ran.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

template <typename Dialog> void OnNextModal(std::function<void(Dialog&)> act, int timeoutMs = 10000) {
    auto* const timer = new QTimer(qApp); // deleted by itself once done
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act = std::move(act), timeoutMs] {
        auto* const dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            act(*dialog);
    });
    timer->start();
}
