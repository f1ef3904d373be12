#pragma once

#include <string>

#include "cli/archive_render.h"
#include "cli/tape_file_command.h"

namespace tavrelo::cli {

// tavrelo-cli audit FILE: checks the numbering and the figures of a saved response and prints
// one line per finding and a summary (UTF-8) on standard output. With --archive instead of FILE
// (and --register, --dates), the archived documents of one register as a file that holds them in
// DI order, and beside that what only the archive shows: where its gaps come from and the
// versions kept aside as conflicts (audit/archive_audit.h).
class AuditCommand : public TapeFileCommand {
  public:
    std::string Name() const override { return "audit"; }
    std::string Description() const override;
    void AddOptions(CLI::App& command) override;
    int Execute() override;

  private:
    ArchiveRenderOptions archive_;
};

}  // namespace tavrelo::cli
