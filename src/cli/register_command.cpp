/*
 * Common frame of the commands that talk to a register. It declares --host, --port and --id ahead
 * of the command's own options, checks the options, then connects, identifies and hands the
 * session to the command's Run. WithRegister builds the exchange on the connected socket and
 * records how long connecting took. ConnectAndIdentify maps the connect outcome to an exit status
 * and reports the reason.
 */
#include "cli/register_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/exit_status.h"
#include "common/cp1251.h"
#include "link/link_messages.h"
#include "platform/net/posix_stream_socket.h"

namespace tavrelo::cli {

void RegisterCommand::AddOptions(CLI::App& command) {
    // Kept so that Execute can ask whether --host was given.
    host_option_ =
        command.add_option("--host", address_.host, "Address of the register: host name or IPv4")
            ->required()
            ->type_name("HOST");
    command.add_option("--port", address_.port, "TCP port of the register")
        ->capture_default_str()
        ->check(CLI::Range(1, 65535))
        ->type_name("PORT");
    command
        .add_option("--id", address_.id,
                    "Device identifier sent when connecting (its first 9 bytes in CP1251)")
        ->type_name("ID");
    AddCommandOptions(command);
}

int RegisterCommand::Execute() {
    if (const int status = CheckOptions(); status != kExitOk) return status;
    // Without --host, RunWithoutHost gives the status; its code here refuses with the usage
    // status.
    if (host_option_->count() == 0) return RunWithoutHost();
    TerminalReporter reporter;
    return WithRegister(address_, reporter,
                        [this](RegisterSession& session) { return Run(session); });
}

int RegisterCommand::WithRegister(const RegisterAddress& address, TerminalReporter& reporter,
                                  const std::function<int(RegisterSession&)>& work) const {
    PosixStreamSocket socket;
    // Started before the connect, so connect_time covers both connecting and identification.
    const auto connect_started = std::chrono::steady_clock::now();
    if (const int status = ConnectAndIdentify(socket, address, reporter, timings_.handshake);
        status != kExitOk) {
        // On a failed connect or identification, the command's work is never called.
        return status;
    }
    Exchange exchange(socket, timings_.exchange);
    exchange.set_connection_loss_handler(&reporter);
    RegisterSession session{exchange, reporter, std::chrono::steady_clock::now() - connect_started};
    return work(session);
}

int RegisterCommand::RunWithoutHost() {
    std::fputs("tavrelo-cli: --host is required\n", stderr);
    return kExitUsage;
}

int ConnectAndIdentify(StreamSocket& socket, const RegisterAddress& address,
                       TerminalReporter& reporter, const HandshakeTimings& timings) {
    std::string detail;
    const ConnectOutcome outcome = ConnectToRegister(
        socket, address.host, address.port, Utf8ToCp1251(address.id), reporter, timings, &detail);
    switch (outcome) {
        case ConnectOutcome::kConnected:
            return kExitOk;
        case ConnectOutcome::kServerUnreachable:
            // The detail filled in by ConnectToRegister is appended in parentheses.
            reporter.Message(Cp1251ToUtf8(ServerUnreachableMessage()) + " (" + detail + ")");
            return kExitUnreachable;
        case ConnectOutcome::kNotReady:
            reporter.Message(Cp1251ToUtf8(RegisterNotReadyMessage()));
            return kExitNotReady;
    }
    // Reached only for an outcome outside the three handled cases.
    return kExitInternal;
}

}  // namespace tavrelo::cli
