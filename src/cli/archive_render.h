#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/tape_output.h"
#include "platform/archive/open_archive.h"

namespace CLI {
class App;
}

namespace tavrelo::cli {

// render --archive TARGET [--register FN] (--numbers FIRST LAST | --dates START END): the tape
// text of archived documents, byte for byte what render makes of a file that holds them in DI
// order. The numbers mean what they mean in the request window: document numbers, or Z-report
// numbers with --type z.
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

}  // namespace tavrelo::cli
