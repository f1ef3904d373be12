#pragma once

#include <string>
#include <vector>

#include "cli/register_command.h"

namespace tavrelo::cli {

// tavrelo-cli range --host HOST [--port PORT] [--id ID] --dates START END: prints the first and
// the last document number the register gives for the date range, separated by a blank.
class RangeCommand : public RegisterCommand {
  public:
    using RegisterCommand::RegisterCommand;

    std::string Name() const override { return "range"; }
    std::string Description() const override;

  protected:
    void AddCommandOptions(CLI::App& command) override;
    int Run(RegisterSession& session) override;

  private:
    std::vector<std::string> dates_;
};

}  // namespace tavrelo::cli
