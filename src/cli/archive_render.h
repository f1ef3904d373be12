#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "cli/tape_output.h"
#include "platform/archive/open_archive.h"

namespace CLI {
class App;
}

namespace tavrelo::cli {

// render --archive TARGET [--register FN] (--numbers FIRST LAST | --dates START END): the tape
// text of archived documents, byte for byte what render makes of a file that holds them in DI
// order. The numbers mean what they mean in the request window: document numbers, or Z-report
// numbers with --type z. export and audit select their documents alike.
struct ArchiveRenderOptions {
    std::string target;
    std::optional<std::string> register_fn;  // UTF-8, as typed
    std::vector<std::string> numbers;
    std::vector<std::string> dates;
};

// Declares --archive, --register, --numbers and --dates on the render command.
void AddArchiveRenderOptions(CLI::App& command, ArchiveRenderOptions& options);

int RenderFromArchive(const ArchiveRenderOptions& options, const OutputOptions& output,
                      const archive::ArchiveOpenOptions& open = {});

// Declares --archive, --register and --dates, and --numbers when `numbers`.
void AddArchiveSelectionOptions(CLI::App& command, ArchiveRenderOptions& options, bool numbers);

// The archived documents that the options select: with --numbers those numbers (Z-report numbers
// when `selector`, as RenderDocuments takes it, is kSelectZvits), with --dates that period, with
// neither all of the register's documents; when `only_of_type`, only those of the type `selector`
// names. (render keeps the others: it writes nothing for a tape whose documents are all of
// another type, but "Запрашиваемые данные отсутствуют!" for one without documents.)
struct ArchiveSelection {
    std::unique_ptr<archive::Archive> archive;
    std::optional<std::string> fn;         // the register (CP1251); none in an empty archive
    std::optional<archive::Range> period;  // of --dates
    std::vector<std::string> documents;    // their XML, in DI order
};

// Checks the numbers and dates as the request window checks them, opens the archive, chooses
// the register and reads the documents. On failure reports it, sets `status` and gives nothing.
std::optional<ArchiveSelection> SelectArchivedDocuments(const ArchiveRenderOptions& options,
                                                        int selector, bool only_of_type,
                                                        const archive::ArchiveOpenOptions& open,
                                                        int& status);

}  // namespace tavrelo::cli
