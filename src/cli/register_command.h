#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "cli/command.h"
#include "cli/terminal_reporter.h"
#include "link/exchange.h"
#include "link/handshake.h"
#include "link/stream_socket.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tavrelo::cli {

// Where the register is: --host, --port, --id.
struct RegisterAddress {
    std::string host;
    std::uint16_t port = kRegisterPort;
    std::string id;  // as typed (UTF-8); sent as Windows-1251
};

// The waits of the commands that talk to the register: the desktop's, unless a test shortens them.
struct LinkTimings {
    HandshakeTimings handshake;
    ExchangeTimings exchange;
};

// A register connected and identified, for the work of one command.
struct RegisterSession {
    // One exchange at a time; a lost connection is reported through `reporter` (the desktop's
    // message on stderr), after which every exchange fails.
    Exchange& exchange;
    // Messages, and the progress line on a terminal; also the retrieval's observer.
    TerminalReporter& reporter;
    // Connecting and the identification, for --timings.
    std::chrono::steady_clock::duration connect_time;
};

// The base of the commands that talk to a register (fetch, range). It declares --host, --port and
// --id, connects and identifies (reporting the desktop's message with exit status kExitUnreachable
// or kExitNotReady when that fails), sets up the exchange with its lost connection reported, and
// hands the command the connected register. A new such command derives from it and writes:
//   - AddCommandOptions: its own options, besides the address;
//   - CheckOptions (optional): what the parser cannot check, before anything is connected;
//   - Run: its work over the session, giving the exit status (exit_status.h).
// Tests give shortened waits through the constructor; the programs use the desktop's.
class RegisterCommand : public Command {
  public:
    explicit RegisterCommand(LinkTimings timings = {}) : timings_(timings) {}

    void AddOptions(CLI::App& command) final;
    int Execute() final;

  protected:
    virtual void AddCommandOptions(CLI::App& command) = 0;
    virtual int CheckOptions() { return 0; }
    virtual int Run(RegisterSession& session) = 0;

    const RegisterAddress& address() const { return address_; }

    // A command that can also work without --host (sync --registers) makes --host optional in
    // AddCommandOptions (command.get_option("--host")->required(false)) and does its work here
    // when it was not given; nothing is connected for it.
    virtual int RunWithoutHost();

    // Connects to `address` and identifies, reporting through `reporter` (which also observes the
    // handshake and the lost connection), then runs `work` over the session: what Execute does
    // for --host, for any register (each of sync --registers). Gives the exit status.
    int WithRegister(const RegisterAddress& address, TerminalReporter& reporter,
                     const std::function<int(RegisterSession&)>& work) const;

    const LinkTimings& timings() const { return timings_; }

  private:
    LinkTimings timings_;
    RegisterAddress address_;
    CLI::Option* host_option_ = nullptr;
};

// Connects and identifies; on failure reports the desktop's message and returns its exit status,
// kExitOk otherwise.
int ConnectAndIdentify(StreamSocket& socket, const RegisterAddress& address,
                       TerminalReporter& reporter, const HandshakeTimings& timings = {});

}  // namespace tavrelo::cli
