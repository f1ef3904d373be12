#pragma once

#include <string>
#include <vector>

#include "cli/archive_options.h"

namespace tavrelo::cli {

// tavrelo-cli import FILE... --archive TARGET: the documents of saved tapes (a temp.xml, a file
// of fetch --xml, the bundled samples) into the archive. Each file is taken whole or not at all;
// documents already archived are skipped, and one that differs from the archived document with
// its register and DI is kept aside as a conflict and reported. Ends with one summary line per
// register on standard output.
class ImportCommand : public ArchiveCommand {
  public:
    using ArchiveCommand::ArchiveCommand;

    std::string Name() const override { return "import"; }
    std::string Description() const override;
    void AddOptions(CLI::App& command) override;
    int Execute() override;

  private:
    std::vector<std::string> files_;
};

}  // namespace tavrelo::cli
