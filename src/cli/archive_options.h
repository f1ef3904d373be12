#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "cli/command.h"
#include "cli/tape_output.h"
#include "platform/archive/open_archive.h"

namespace CLI {
class App;
}

namespace tavrelo::cli {

// What the commands over an archive share: the --archive option, opening with the failure
// reported, the choice of the register, the period of --dates, and the rendering of archived
// documents.

// Declares --archive TARGET.
void AddArchiveOption(CLI::App& command, std::string& target, bool required);

// Reports a failure of the archive on `err` and gives its exit status (kExitArchive).
int ReportArchiveFailure(const std::string& reason_utf8, std::FILE* err = stderr);

// Opens the archive; on failure reports it and sets `status` to kExitArchive.
std::unique_ptr<archive::Archive> OpenArchiveForCommand(const std::string& target,
                                                        archive::OpenMode mode,
                                                        const archive::ArchiveOpenOptions& options,
                                                        int& status);

// The register a command works on, as Windows-1251. With `fn_utf8` given, that register, which
// must be in the archive; without it, the archive's only register. Nothing, with `status` still
// kExitOk, for an archive without registers. When the register is not there, or there are
// several and none was chosen, the registers are listed on stderr and `status` is kExitUsage.
std::optional<std::string> ChooseRegister(archive::Archive& archive,
                                          const std::optional<std::string>& fn_utf8, int& status);

// The period of two "dd.mm.yy hh:mm" texts as timestamps (yyyymmddhhmmss), from the start
// minute's first second to the end minute's last, years 20yy: as the register answers a period.
// When the end date lies before the start date (the times do not count here, as in the request
// window), reports the request window's message and sets `status` to kExitCheckFailed.
std::optional<archive::Range> PeriodOfDates(const std::vector<std::string>& dates, int& status);

// The base of the commands that work on an archive (import, search; sync): --archive TARGET,
// and the archive opened in the mode the command needs with its failure reported. Tests give a
// shorter wait for a locked archive through the constructor.
class ArchiveCommand : public Command {
  public:
    explicit ArchiveCommand(archive::ArchiveOpenOptions open = {}) : open_(open) {}

  protected:
    void AddArchiveTarget(CLI::App& command) { AddArchiveOption(command, target_, true); }
    // On failure reports it and sets `status` to kExitArchive.
    std::unique_ptr<archive::Archive> OpenArchive(archive::OpenMode mode, int& status) const {
        return OpenArchiveForCommand(target_, mode, open_, status);
    }

  private:
    archive::ArchiveOpenOptions open_;
    std::string target_;
};

// Renders archived documents (XML, DI order, one register) as `render` renders a file that holds
// them, and writes the text as `output` says; gives the exit status.
int RenderArchivedDocuments(const std::vector<std::string>& documents, const OutputOptions& output);

// The summary line of one register's documents after an import or a sync (fn in Windows-1251):
// "5555555555: 15 new, 0 already archived, 0 conflicts" and a line break.
std::string ArchiveSummaryLine(const std::string& fn, const archive::StoreCounts& counts);

}  // namespace tavrelo::cli
