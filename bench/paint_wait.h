#pragma once

// What the benchmarks of the desktop's windows share: waiting until a widget has really been
// painted, and the median of the repeats.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <vector>

namespace tavrelo::bench {

// Counts the paints of a viewport, so that "shown" means drawn, not merely queued.
class PaintCounter : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

// Processes events until the viewport has been painted once more (or a generous bound passes,
// so that a platform that never paints cannot hang the benchmark).
inline bool WaitForPaint(PaintCounter& counter) {
    const int before = counter.paints;
    QElapsedTimer bound;
    bound.start();
    while (counter.paints == before && bound.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return counter.paints != before;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace tavrelo::bench
