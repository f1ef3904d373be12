/*
 * Runs the render command: with --archive it hands the archive options to RenderFromArchive;
 * otherwise it reads FILE whole and renders the response it holds to standard output or to
 * --output.
 */
#include "cli/render_command.h"

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"

namespace tavrelo::cli {

std::string RenderCommand::Description() const {
    return "Render a saved control-tape response (XML, like temp.xml), or documents of an "
           "archive, as tape text";
}

void RenderCommand::AddOptions(CLI::App& command) {
    CLI::Option* file = AddFileArgument(command);
    AddOutputOptions(command, output_);
    AddArchiveRenderOptions(command, archive_);
    // The parser refuses FILE and --archive together before Execute runs, but accepts neither
    // being given, which Execute reports as a usage error.
    file->excludes(command.get_option("--archive"));
}

int RenderCommand::Execute() {
    if (!archive_.target.empty()) return RenderFromArchive(archive_, output_);
    if (input_.empty()) {
        std::fputs("tavrelo-cli: render needs FILE or --archive\n", stderr);
        return kExitUsage;
    }
    std::string xml;
    if (const int status = ReadInput(xml); status != kExitOk) return status;
    return RenderResponse(xml, output_);
}

}  // namespace tavrelo::cli
