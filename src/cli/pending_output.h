#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/atomic_file.h"

namespace tavrelo::cli {

// The output of a command that writes as it reads, shown to nobody until the whole input was
// accepted: written to a temporary file beside PATH and renamed over it at Commit (atomic, as
// every file the programs write), or, for standard output, to an unnamed temporary file that
// Commit copies out. An output dropped without Commit leaves PATH, and standard output, as they
// were, however much was written. A failure to write is kept for Commit to report, so that a
// caller reports a failure of its input first, as when the output is written after the input.
class PendingOutput {
  public:
    explicit PendingOutput(std::optional<std::filesystem::path> path) : path_(std::move(path)) {}
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    void Write(std::string_view bytes);

    // Writes the output out; on failure reports it on `err`. Gives the exit status.
    int Commit(std::FILE* out = stdout, std::FILE* err = stderr);

  private:
    void Begin();

    std::optional<std::filesystem::path> path_;
    bool begun_ = false;
    std::string failure_;  // the first failure, as FileError tells it
    std::unique_ptr<AtomicFileWriter> file_;
    std::FILE* spool_ = nullptr;  // for standard output; null: kept in `held_`
    std::string held_;
};

}  // namespace tavrelo::cli
