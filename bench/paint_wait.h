#pragma once

// What the benchmarks of the desktop's windows share: waiting until a widget has really been
// painted, the median of the repeats, and UI services that ask nothing.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/cp1251.h"
#include "platform/qt/ui_services.h"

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

// The median time of `repeats` runs of `run`, in seconds.
template <typename F>
double MedianSeconds(int repeats, F&& run) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(Seconds(start));
    }
    return Median(times);
}

// A window's services without a dialog: a message goes to standard error after the program's
// name (and is counted, so that the run can fail on it), nothing is asked.
class QuietUi final : public UiServices {
  public:
    explicit QuietUi(std::string program) : program_(std::move(program)) {}

    void ShowMessage(std::string_view text) override {
        std::fprintf(stderr, "%s: %s\n", program_.c_str(), Cp1251ToUtf8(text).c_str());
        ++messages;
    }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void Block(std::chrono::milliseconds) override {}
    std::optional<std::filesystem::path> ChooseSaveFile(std::string_view, std::string_view,
                                                        std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> ChooseOpenFile(std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::string> AskText(std::string_view, std::string_view, std::string_view,
                                       std::string_view) override {
        return std::nullopt;
    }
    std::optional<ChoiceAndText> AskChoiceAndText(std::string_view, std::string_view,
                                                  const std::vector<std::string>&,
                                                  std::string_view) override {
        return std::nullopt;
    }
    bool Print(const std::function<void(QPrinter&)>&) override { return false; }
    void PrintPreview(const std::function<void(QPrinter&)>&) override {}

    int messages = 0;

  private:
    std::string program_;
};

}  // namespace tavrelo::bench
