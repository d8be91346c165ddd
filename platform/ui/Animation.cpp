#include "Animation.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace {

bool& waitingFlag() {
    static bool waiting = qEnvironmentVariableIsEmpty("TOV_NO_ANIMATION");
    return waiting;
}

std::vector<AnimationRecord>& log() {
    static std::vector<AnimationRecord> records;
    return records;
}

QRect centred(const QRect& full, double fraction) {
    const int w = qMax(1, static_cast<int>(full.width() * fraction));
    const int h = qMax(1, static_cast<int>(full.height() * fraction));
    return QRect(full.center().x() - w / 2, full.center().y() - h / 2, w, h);
}

} // namespace

void SetAnimationWaiting(bool wait) { waitingFlag() = wait; }
bool AnimationWaiting() { return waitingFlag(); }
const std::vector<AnimationRecord>& AnimationLog() { return log(); }
void ClearAnimationLog() { log().clear(); }

bool AnimateWindow(QWidget* window, unsigned milliseconds, unsigned flags) {
    if (!window)
        return false;
    log().push_back({window->objectName(), milliseconds, flags});
    const bool hiding = flags & AW_HIDE;
    if (!hiding && window->isHidden())
        window->setVisible(true);
    if (!waitingFlag() || milliseconds == 0 || !window->isVisible())
        return true;

    // Reveal or fold the window from its centre by clipping it to a growing or shrinking
    // rectangle, repainting about every 15 ms until the time is up.
    const QPointer<QWidget> target(window);
    const QRect full = window->rect();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(15);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!target) {
            loop.quit();
            return;
        }
        const double done = qMin(1.0, static_cast<double>(clock.elapsed()) / milliseconds);
        target->setMask(QRegion(centred(full, hiding ? 1.0 - done : done)));
        target->repaint();
        if (done >= 1.0)
            loop.quit();
    });
    tick.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (target)
        target->clearMask();
    return true;
}
