#pragma once

#include <optional>
#include <string>

#include "cli/archive_render.h"
#include "cli/tape_file_command.h"
#include "render/render_documents.h"

namespace tavrelo::cli {

// tavrelo-cli export FILE --format json|csv [--output PATH]: the documents of a saved response
// for accounting, UTF-8, to standard output or written atomically to PATH. Each document is
// exported as soon as it is walked; nothing is shown unless the whole file was accepted. With
// --archive instead of FILE, the archived documents that render --archive would show
// (archive_render.h), byte for byte as export makes of a file that holds them in DI order.
class ExportCommand : public TapeFileCommand {
  public:
    std::string Name() const override { return "export"; }
    std::string Description() const override;
    void AddOptions(CLI::App& command) override;
    int Execute() override;

  private:
    std::string format_;
    std::optional<std::string> output_;
    ArchiveRenderOptions archive_;
    int selector_ = kSelectAll;
};

}  // namespace tavrelo::cli
