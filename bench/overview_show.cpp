// The archive window's overview of one register: the time to read its period from the archive
// (the Z-reports added up, every document audited, in one walk) and to show it in the tab, and the
// time a click on a day takes to list that day's documents. Run under QT_QPA_PLATFORM=offscreen.
//
//   tavrelo-bench-overview COUNT FOLDER [REPEATS]
//   imports COUNT generated documents of one register into FOLDER/archive.sqlite unless it holds
//   them already, then prints "documents=N z_reports=Z days=D import=SECONDS read=SECONDS
//   show=SECONDS month=SECONDS day=SECONDS": medians of REPEATS (default 3) of reading the whole
//   archive, showing it in the tab, showing one month, and listing one day's documents.

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/archive_overview.h"
#include "archive/tape_documents.h"
#include "overview/archived_period.h"
#include "paint_wait.h"
#include "platform/archive/open_archive.h"
#include "platform/archive/tape_reader.h"
#include "platform/xml/parse_response.h"
#include "register/generator.h"

using tavrelo::bench::MedianSeconds;

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: tavrelo-bench-overview COUNT FOLDER [REPEATS]\n");
        return 2;
    }
    try {
        QApplication application(argc, argv);
        const int count = std::atoi(argv[1]);
        const std::filesystem::path folder = argv[2];
        const int repeats = argc == 4 ? std::max(1, std::atoi(argv[3])) : 3;
        std::filesystem::create_directories(folder);
        using namespace tavrelo;
        const auto archive =
            archive::OpenArchive((folder / "archive.sqlite").string(), archive::OpenMode::kWrite);

        double import = 0;
        std::vector<archive::RegisterSummary> registers = archive->Registers();
        if (registers.empty() || registers[0].documents != count) {
            const auto start = std::chrono::steady_clock::now();
            const std::string tape = archive::ResponseText(GenerateDocuments(count, 16));
            const std::vector<archive::IncomingDocument> documents =
                archive::ReadTapeDocuments(tape);
            archive::Arrival arrival{"import", "generated.xml", std::nullopt};
            archive->Store(arrival, documents);
            import =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            registers = archive->Registers();
        }
        const std::string fn = registers.at(0).fn;
        const XmlResponseReader reader;

        overview::PeriodOverview figures;
        const double read = MedianSeconds(repeats, [&] {
            figures = overview::ReadArchivedPeriod(*archive, reader, fn, std::nullopt);
        });
        tavrelo::bench::QuietUi ui("tavrelo-bench-overview");
        ArchiveOverview tab(ui, reader);
        tab.resize(1200, 780);
        tab.show();
        const double show = MedianSeconds(repeats, [&] {
            tab.Show(*archive, fn, std::nullopt);
            QCoreApplication::processEvents();
        });
        const std::int64_t month = figures.turnover.days.at(0).date / 100;
        const double month_show = MedianSeconds(repeats, [&] {
            tab.Show(*archive, fn,
                     archive::Range{month * 100000000 + 1000000, month * 100000000 + 31235959});
            QCoreApplication::processEvents();
        });
        const double day = MedianSeconds(repeats, [&] {
            tab.ShowBarDocuments(0);
            QCoreApplication::processEvents();
        });
        std::printf(
            "documents=%d z_reports=%d days=%zu import=%.3f read=%.3f show=%.3f month=%.3f "
            "day=%.3f\n",
            count, figures.turnover.z_reports, figures.turnover.days.size(), import, read, show,
            month_show, day);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavrelo-bench-overview: %s\n", error.what());
        return 1;
    }
    return 0;
}
