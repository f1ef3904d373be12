#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/register_command.h"
#include "platform/archive/open_archive.h"
#include "sync/register_sync.h"

namespace tavrelo::cli {

// tavrelo-cli sync --host HOST [--port PORT] [--id ID] --archive TARGET [--since "dd.mm.yy hh:mm"]
// tavrelo-cli sync --registers FILE --archive TARGET [--jobs N] [--since ...]:
// fetches what a register holds that the archive lacks and stores each document as it comes;
// with --registers, every register of the file, several at once. One summary line per register
// on standard output.
class SyncCommand : public RegisterCommand {
  public:
    explicit SyncCommand(LinkTimings timings = {}, archive::ArchiveOpenOptions open = {})
        : RegisterCommand(timings), open_(open) {}

    std::string Name() const override { return "sync"; }
    std::string Description() const override;

  protected:
    void AddCommandOptions(CLI::App& command) override;
    int CheckOptions() override;
    int Run(RegisterSession& session) override;
    int RunWithoutHost() override;

  private:
    // One register at `address` ("host:port") into the archive, over a connected session; its
    // summary lines, each after `prefix`, go to `summary`. Gives the exit status.
    int SyncOne(RegisterSession& session, archive::Archive& archive, const std::string& address,
                const std::string& prefix, std::string& summary) const;

    archive::ArchiveOpenOptions open_;
    std::string target_;
    std::unique_ptr<archive::Archive> archive_;
    std::string since_;
    std::string registers_;
    std::vector<RegisterAddress> listed_;  // the registers of --registers
    int jobs_ = 4;
    sync::SyncOptions sync_options_;
};

}  // namespace tavrelo::cli
