// The desktop's archive window on a large archive: the time to open it (the window made, the
// archive opened, its registers listed and the list painted) and the time a search of its one
// field takes to answer (the documents found listed and painted). Run under
// QT_QPA_PLATFORM=offscreen.
//
//   tavrelo-bench-archive-window ARCHIVE [SEARCH [REPEATS]]
//   prints "registers=R documents=D open=SECONDS search=SECONDS found=N": the medians of REPEATS
//   openings and searches. ARCHIVE is an SQLite file or a postgresql:// URI; SEARCH is what the
//   operator types, an amount ("128.50") by default. The search runs in the register the window
//   chooses first, as the operator's would.

#include "app/archive_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "common/cp1251.h"
#include "paint_wait.h"
#include "platform/qt/ui_services.h"

using tavrelo::bench::Median;
using tavrelo::bench::PaintCounter;
using tavrelo::bench::Seconds;
using tavrelo::bench::WaitForPaint;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: tavrelo-bench-archive-window ARCHIVE [SEARCH [REPEATS]]\n");
        return 2;
    }
    try {
        const std::string target = argv[1];
        const QString search = QString::fromUtf8(argc >= 3 ? argv[2] : "128.50");
        const int repeats = argc == 4 ? std::max(1, std::atoi(argv[3])) : 3;
        tavrelo::bench::QuietUi ui("tavrelo-bench-archive-window");
        std::vector<double> opens;
        std::vector<double> searches;
        long long documents = 0;
        int registers = 0;
        int found = 0;
        bool painted = true;
        for (int i = 0; i < repeats; ++i) {
            PaintCounter list_paints;
            PaintCounter result_paints;
            const auto open_start = std::chrono::steady_clock::now();
            tavrelo::ArchiveWindow window(ui);
            window.RegisterList->viewport()->installEventFilter(&list_paints);
            window.ResultsView->viewport()->installEventFilter(&result_paints);
            window.SetArchive(target, target, false);
            window.show();
            painted = WaitForPaint(list_paints) && painted;
            opens.push_back(Seconds(open_start));

            registers = window.RegisterList->topLevelItemCount();
            documents = 0;
            for (int r = 0; r < registers; ++r) {
                documents += window.RegisterList->topLevelItem(r)->text(4).toLongLong();
            }

            window.Tabs->setCurrentWidget(window.SearchTab);
            for (int k = 0; k < 10; ++k) QCoreApplication::processEvents();
            window.SearchEdit->setText(search);
            const auto search_start = std::chrono::steady_clock::now();
            window.SearchButton->click();
            painted = WaitForPaint(result_paints) && painted;
            searches.push_back(Seconds(search_start));
            found = window.ResultsView->model()->rowCount();
        }
        if (ui.messages > 0) return 1;
        if (!painted) {
            std::fprintf(stderr, "tavrelo-bench-archive-window: the window was not painted\n");
            return 1;
        }
        std::printf("registers=%d documents=%lld open=%.6f search=%.6f found=%d\n", registers,
                    documents, Median(opens), Median(searches), found);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavrelo-bench-archive-window: %s\n", error.what());
        return 1;
    }
}
