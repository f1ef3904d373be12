/*
 * Builds the CLI11 parser from the registered commands, parses the arguments and runs the one
 * subcommand that was given. Each command declares its own options on its own subcommand before
 * parsing. The status returned by that command's Execute becomes the exit status of the program.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <string>

#include "cli/exit_status.h"
#include "tavrelo_version.h"

namespace tavrelo::cli {

int CommandLine::Run(int argc, char** argv) {
    CLI::App app("Renders the electronic control tape of the fiscal register as tape text.",
                 "tavrelo-cli");
    app.set_version_flag("--version", std::string("tavrelo-cli ") + kVersion);
    app.require_subcommand(1);
    app.footer(kExitStatusHelp);
    for (const auto& command : commands_) {
        CLI::App* sub = app.add_subcommand(command->Name(), command->Description());
        sub->footer(kExitStatusHelp);
        command->AddOptions(*sub);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit returns 0 for --help and --version, which count as done; every other parse
        // error ends with the usage status.
        const int status = app.exit(error);  // prints the help or the complaint
        return status == 0 ? kExitOk : kExitUsage;
    }
    try {
        for (const auto& command : commands_) {
            if (app.got_subcommand(command->Name())) return command->Execute();
        }
    } catch (const std::exception& error) {
        std::cerr << "tavrelo-cli: " << error.what() << '\n';
    }
    // Reached when Execute threw, after its message went to standard error, or when no registered
    // command was parsed.
    return kExitInternal;
}

}  // namespace tavrelo::cli
