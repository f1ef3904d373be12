/*
 * Registers each tavrelo-cli subcommand with the command line and returns the exit status of the
 * one that ran. The order of the Add calls is the order in which CommandLine looks for the parsed
 * subcommand.
 */
#include "cli/audit_command.h"
#include "cli/command_line.h"
#include "cli/export_command.h"
#include "cli/fetch_command.h"
#include "cli/import_command.h"
#include "cli/range_command.h"
#include "cli/render_command.h"
#include "cli/search_command.h"
#include "cli/sync_command.h"

int main(int argc, char** argv) {
    tavrelo::cli::CommandLine commands;
    commands.Add<tavrelo::cli::RenderCommand>();
    commands.Add<tavrelo::cli::FetchCommand>();
    commands.Add<tavrelo::cli::RangeCommand>();
    commands.Add<tavrelo::cli::ExportCommand>();
    commands.Add<tavrelo::cli::AuditCommand>();
    commands.Add<tavrelo::cli::ImportCommand>();
    commands.Add<tavrelo::cli::SearchCommand>();
    commands.Add<tavrelo::cli::SyncCommand>();
    return commands.Run(argc, argv);
}
