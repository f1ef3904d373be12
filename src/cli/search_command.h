#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/archive_options.h"

namespace tavrelo::cli {

// tavrelo-cli search --archive TARGET [--register FN] [--dates START END] [--amount 128.50]
//   [--receipt N] [--z N] [--text WORD] [--format text|json] [--render]:
// lists the archived documents that match every condition given (register, DI, time, kind,
// number, total), or with --render their tape text, register by register.
class SearchCommand : public ArchiveCommand {
  public:
    using ArchiveCommand::ArchiveCommand;

    std::string Name() const override { return "search"; }
    std::string Description() const override;
    void AddOptions(CLI::App& command) override;
    int Execute() override;

  private:
    std::optional<std::string> register_fn_;
    std::vector<std::string> dates_;
    std::optional<std::string> amount_;
    std::optional<std::int32_t> receipt_;
    std::optional<std::int32_t> z_;
    std::optional<std::string> text_;
    std::string format_ = "text";
    bool render_ = false;
};

}  // namespace tavrelo::cli
