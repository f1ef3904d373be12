/*
 * Shows a window and blocks until the window system has exposed it, then repaints it at once. A
 * nested event loop runs until an Expose event reaches the window's native handle or a one-second
 * timer ends it, whichever comes first.
 */
#include "app/paint_now.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

namespace tavrelo {
namespace {

constexpr int kExposeWaitMs = 1000;

// Ends `loop` when the window it watches is exposed.
class ExposeWatch final : public QObject {
  public:
    explicit ExposeWatch(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose) loop_.quit();
        // Returning false lets the Expose event go on to the window as usual.
        return false;
    }

  private:
    QEventLoop& loop_;
};

}  // namespace

void ShowPainted(QWidget& window) {
    window.show();
    QWindow* handle = window.windowHandle();
    if (handle != nullptr && !handle->isExposed()) {
        QEventLoop loop;
        ExposeWatch watch(loop);
        handle->installEventFilter(&watch);
        QTimer::singleShot(kExposeWaitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        handle->removeEventFilter(&watch);
    }
    window.repaint();
}

}  // namespace tavrelo
