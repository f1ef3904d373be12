#include "cli/render_command.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <system_error>

#include "cli/exit_status.h"
#include "common/atomic_file.h"
#include "common/errors.h"

namespace tavrelo::cli {

std::string RenderCommand::Description() const {
    return "Render a saved control-tape response (XML, like temp.xml), or documents of an "
           "archive, as tape text";
}

void RenderCommand::AddOptions(CLI::App& command) {
    CLI::Option* file = command.add_option("FILE", input_, "Control-tape response (XML)");
    AddOutputOptions(command, output_);
    AddArchiveRenderOptions(command, archive_);
    file->excludes(command.get_option("--archive"));
}

int RenderCommand::Execute() {
    if (!archive_.target.empty()) return RenderFromArchive(archive_, output_);
    if (input_.empty()) {
        std::fputs("tavrelo-cli: render needs FILE or --archive\n", stderr);
        return kExitUsage;
    }
    std::string xml;
    try {
        // A folder opens like an empty file; it is no response to render.
        std::error_code ignored;
        if (std::filesystem::is_directory(input_, ignored)) {
            throw FileError("Cannot read " + input_ + ": it is a folder");
        }
        xml = ReadFile(input_);
    } catch (const FileError& error) {
        ReportResponseFailure(error.what());
        return kExitInput;
    }
    return RenderResponse(xml, output_);
}

}  // namespace tavrelo::cli
