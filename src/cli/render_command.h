#pragma once

#include <string>

#include "cli/archive_render.h"
#include "cli/tape_file_command.h"
#include "cli/tape_output.h"

namespace tavrelo::cli {

// tavrelo-cli render FILE [--type z|check|all|cash] [--output PATH] [--encoding utf-8|cp1251]:
// the tape text of a saved response such as "temp.xml"; or, with --archive instead of FILE, of
// archived documents (archive_render.h).
class RenderCommand : public TapeFileCommand {
  public:
    std::string Name() const override { return "render"; }
    std::string Description() const override;
    void AddOptions(CLI::App& command) override;
    int Execute() override;

  private:
    OutputOptions output_;
    ArchiveRenderOptions archive_;
};

}  // namespace tavrelo::cli
