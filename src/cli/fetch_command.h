#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/register_command.h"
#include "cli/tape_output.h"

namespace tavrelo::cli {

// tavrelo-cli fetch --host HOST [--port PORT] [--id ID]
//   (--numbers FIRST LAST | --dates "dd.mm.yy hh:mm" "dd.mm.yy hh:mm")
//   [--type z|check|all|cash] [--output PATH] [--xml PATH] [--encoding utf-8|cp1251]:
// fetches documents from the register, keeps the assembled XML (temp.xml by default) and renders
// it as the render command does.
class FetchCommand : public RegisterCommand {
  public:
    using RegisterCommand::RegisterCommand;

    std::string Name() const override { return "fetch"; }
    std::string Description() const override;

  protected:
    void AddCommandOptions(CLI::App& command) override;
    int CheckOptions() override;
    int Run(RegisterSession& session) override;

  private:
    std::vector<std::string> numbers_;
    std::vector<std::string> dates_;
    std::filesystem::path xml_ = "temp.xml";
    OutputOptions output_;
};

}  // namespace tavrelo::cli
