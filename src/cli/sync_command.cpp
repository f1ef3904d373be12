/*
 * Syncs registers into the archive. With --host, RegisterCommand connects and Run syncs over the
 * archive that CheckOptions opened. With --registers, RunWithoutHost hands the registers of the
 * file to up to --jobs threads, and each thread opens its own archive connection and reporter.
 * Statuses and summaries are kept by index, so the output follows the order of the file.
 * CheckOptions must run first: it checks --since, reads the register list and opens the archive
 * once to report an unusable archive early.
 */
#include "cli/sync_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <exception>
#include <sstream>
#include <thread>
#include <vector>

#include "archive/archive_error.h"
#include "cli/archive_options.h"
#include "cli/date_options.h"
#include "cli/exit_status.h"
#include "cli/standard_streams.h"
#include "common/atomic_file.h"
#include "common/cp1251.h"
#include "common/errors.h"
#include "common/numbers.h"
#include "platform/archive/tape_reader.h"

namespace tavrelo::cli {
namespace {

// The upper bound of --jobs, enforced by CLI::Range.
constexpr int kMaxJobs = 64;

// Appended to the usual exit-status footer of the help text.
constexpr const char* kWorstStatusHelp =
    "\n\nWith --registers, the exit status is the highest of those of the registers (0 when "
    "every register was synced); each register's messages on stderr start with its address.";

std::string AddressText(const RegisterAddress& address) {
    return address.host + ":" + std::to_string(address.port);
}

// A port as the registers file gives it: decimal digits, 1 to 65535.
std::optional<std::uint16_t> PortOf(const std::string& text) {
    // At most five digits keeps ParseInt far from overflow; an empty port, a sign or "8o" are
    // refused before the range check.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::int32_t port = ParseInt(text);
    // "65536" and "0" have valid digits but fall outside 1 to 65535 here.
    if (port < 1 || port > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

// The registers of a --registers file: one "host[:port] [id]" a line; blank lines and everything
// from a "#" that starts a field are ignored. On failure reports it and gives the exit status.
int ReadRegisterList(const std::string& path, std::vector<RegisterAddress>& registers) {
    std::string text;
    try {
        text = ReadFile(path);
    } catch (const FileError& error) {
        Print(stderr, std::string("tavrelo-cli: ") + error.what() + "\n");
        return kExitInput;
    }
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted as well, so the number in a message is the line in the
    // file.
    for (int number = 1; std::getline(lines, line); ++number) {
        // Drops the CR of a CRLF file, which would otherwise end up in the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> fields;
        // Reading stops at the first word that starts with "#": "reg1:4000 # shop" gives one
        // field, while "a#b" stays one word.
        for (std::string word; words >> word && word.front() != '#';) fields.push_back(word);
        if (fields.empty()) continue;
        RegisterAddress address;
        const std::string& where = fields[0];
        // The host is everything before the first colon; "reg1:" leaves an empty port text, which
        // PortOf refuses.
        const std::size_t colon = where.find(':');
        address.host = where.substr(0, colon);
        std::optional<std::uint16_t> port = kRegisterPort;
        if (colon != std::string::npos) port = PortOf(where.substr(colon + 1));
        // A third field, an empty host such as ":4000", or a bad port makes the whole file a usage
        // error, naming its line.
        if (fields.size() > 2 || address.host.empty() || !port) {
            Print(stderr, "tavrelo-cli: " + path + ":" + std::to_string(number) +
                              ": expected \"host[:port] [id]\" (port 1 to 65535), got \"" + line +
                              "\"\n");
            return kExitUsage;
        }
        address.port = *port;
        if (fields.size() == 2) address.id = fields[1];
        registers.push_back(std::move(address));
    }
    // A file of only blank and comment lines lists nothing to sync.
    if (registers.empty()) {
        Print(stderr, "tavrelo-cli: " + path + " lists no register\n");
        return kExitUsage;
    }
    return kExitOk;
}

// The summary of one register's sync: a line per register whose documents came (by fiscal
// number), each after `prefix`, and a line when another register answered than before.
std::string Summary(const sync::SyncResult& result, const std::string& address,
                    const std::string& prefix) {
    std::string text;
    for (const auto& [fn, counts] : result.counts) {
        text += prefix + ArchiveSummaryLine(fn, counts);
    }
    // A register that delivered nothing still gets one line, so every register appears in the
    // output.
    if (result.counts.empty()) text += prefix + "no documents synced\n";
    // This line starts with the address rather than the prefix, so it names the register even when
    // the prefix is empty (the --host case).
    if (result.previous_fn) {
        text += address + ": another register answers than before: " + Cp1251ToUtf8(result.fn) +
                " (before: " + Cp1251ToUtf8(*result.previous_fn) +
                "); the documents of each are kept apart\n";
    }
    return text;
}

}  // namespace

std::string SyncCommand::Description() const {
    return "Fetch what the register holds that the archive lacks and store it, document by "
           "document; with --registers, every register of a list, several at once";
}

void SyncCommand::AddCommandOptions(CLI::App& command) {
    CLI::Option* host = command.get_option("--host");
    // --registers can stand in for --host; CheckOptions requires one of the two.
    host->required(false);
    AddArchiveOption(command, target_, true);
    AddDateOption(command, "--since", since_,
                  "Fetch from this time on instead of from the last archived document");
    CLI::Option* registers =
        command
            .add_option("--registers", registers_,
                        "A file listing registers, one \"host[:port] [id]\" a line (blank lines "
                        "and # comments allowed), synced in parallel instead of --host")
            ->type_name("FILE");
    // Each line of the file gives its own host, port and id.
    registers->excludes(host)
        ->excludes(command.get_option("--port"))
        ->excludes(command.get_option("--id"));
    command.add_option("--jobs", jobs_, "Registers synced at once with --registers")
        ->capture_default_str()
        ->check(CLI::Range(1, kMaxJobs))
        ->needs(registers)
        ->type_name("N");
    command.footer(std::string(kExitStatusHelp) + kWorstStatusHelp);
}

int SyncCommand::CheckOptions() {
    if (registers_.empty() && address().host.empty()) {
        Print(stderr, "tavrelo-cli: sync needs --host or --registers\n");
        return kExitUsage;
    }
    if (!since_.empty()) {
        // A period of one minute: its start is the moment --since names.
        int status = kExitOk;
        // The same date twice is a one-minute period, so its first bound is the moment itself. Its
        // decimal digits hold month, day, hour and minute, two digits each, above the last two:
        // for 20240315123000, part(100000000) is 3, part(1000000) is 15, part(10000) is 12 and
        // part(100) is 30.
        const std::int64_t since = PeriodOfDates({since_, since_}, status)->first;
        const auto part = [&](std::int64_t unit) { return since / unit % 100; };
        if (part(100000000) < 1 || part(100000000) > 12 || part(1000000) < 1 ||
            part(1000000) > 31 || part(10000) > 23 || part(100) > 59) {
            Print(stderr, "tavrelo-cli: --since: \"" + since_ + "\" names no date and time\n");
            return kExitUsage;
        }
        // Kept in sync_options_, which SyncOne copies for every register.
        sync_options_.since = since;
    }
    if (!registers_.empty()) {
        // The list is read before the archive is opened, so a bad file is reported without
        // touching the archive.
        if (const int status = ReadRegisterList(registers_, listed_); status != kExitOk) {
            return status;
        }
    }
    // Before any register is spoken to: an archive that cannot be used is reported once.
    int status = kExitOk;
    // archive_ serves Run; on failure `status` is non-zero and Execute stops before connecting.
    archive_ = OpenArchiveForCommand(target_, archive::OpenMode::kWrite, open_, status);
    return status;
}

int SyncCommand::Run(RegisterSession& session) {
    std::string summary;
    // The prefix is empty for a single register, so its summary lines start without an address.
    const int status = SyncOne(session, *archive_, AddressText(address()), {}, summary);
    Print(stdout, summary);
    return status;
}

int SyncCommand::RunWithoutHost() {
    // Each register's sync has an archive connection of its own.
    archive_.reset();
    const std::vector<RegisterAddress>& registers = listed_;
    // Each index is handed to one worker only, so every slot of statuses and summaries is written
    // by one thread alone and read only after the joins.
    std::vector<int> statuses(registers.size(), kExitOk);
    std::vector<std::string> summaries(registers.size());
    // The atomic increment hands out each register index exactly once across the threads.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next++) < registers.size();) {
            const std::string address = AddressText(registers[i]);
            const std::string prefix = address + ": ";
            // A reporter for each register; the shared terminal starts its messages with the
            // address.
            TerminalReporter reporter;
            reporter.ShareTerminal(prefix);
            try {
                std::unique_ptr<archive::Archive> archive;
                try {
                    // A register whose archive cannot be opened is marked kExitArchive, and the
                    // other registers go on.
                    archive = archive::OpenArchive(target_, archive::OpenMode::kWrite, open_);
                } catch (const archive::ArchiveError& error) {
                    reporter.Message(std::string("archive: ") + error.what());
                    statuses[i] = kExitArchive;
                }
                if (archive) {
                    statuses[i] = WithRegister(registers[i], reporter, [&](RegisterSession& s) {
                        return SyncOne(s, *archive, address, prefix, summaries[i]);
                    });
                }
            } catch (const std::exception& error) {
                reporter.Message(error.what());
                statuses[i] = kExitInternal;
            }
            // A register that failed before SyncOne still gets its line in the summary.
            if (summaries[i].empty()) summaries[i] = prefix + "not synced\n";
        }
    };
    std::vector<std::thread> workers;
    // ReadRegisterList refuses an empty list, so count is at least 1 and max_element below has an
    // element. The calling thread is one of the workers, so only count - 1 threads are started.
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(jobs_), registers.size());
    for (std::size_t j = 1; j < count; ++j) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    std::string text;
    for (const std::string& summary : summaries) text += summary;
    // The summaries are printed only after every worker has finished, in the order of the file.
    Print(stdout, text);
    // The highest numeric status wins, so one failed register makes the whole run fail.
    return *std::max_element(statuses.begin(), statuses.end());
}

int SyncCommand::SyncOne(RegisterSession& session, archive::Archive& archive,
                         const std::string& address, const std::string& prefix,
                         std::string& summary) const {
    TerminalReporter& reporter = session.reporter;
    // A copy per call, because the address differs per register; sync_options_ itself is only
    // read, which keeps the const method usable from every thread.
    sync::SyncOptions options = sync_options_;
    options.address = address;
    options.read_together = archive::ExtractFactsOfDocuments;
    const sync::SyncResult result = sync::SyncRegister(
        session.exchange, archive, archive::ExtractDocumentFacts, reporter, options);
    // Ends the progress line so that the messages below start on a line of their own.
    reporter.EndLine();
    // Conflicts are reported, but they do not change the exit status.
    for (const sync::DocumentKey& conflict : result.conflicts) {
        reporter.Message("register " + Cp1251ToUtf8(conflict.fn) + ", document " +
                         std::to_string(conflict.di) +
                         ": differs from the archived document; kept aside as a conflict, the "
                         "archived one is unchanged");
    }
    summary = Summary(result, address, prefix);
    switch (result.end) {
        case sync::SyncEnd::kComplete:
            return kExitOk;
        case sync::SyncEnd::kRetrievalFailed:
        // A stopped sync gives the same status as a failed retrieval.
        case sync::SyncEnd::kStopped:
            return kExitRetrievalFailed;
        case sync::SyncEnd::kBadResponse:
            reporter.Message("the register's reply cannot be read: " + result.reason +
                             "; the documents before it are archived");
            return kExitBadResponse;
        case sync::SyncEnd::kArchiveFailed:
            reporter.Message("archive: " + result.reason);
            return kExitArchive;
    }
    // Reached only for a SyncEnd value outside the cases above.
    return kExitInternal;
}

}  // namespace tavrelo::cli
