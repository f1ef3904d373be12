/*
 * Writes to C stdio streams and flushes them at once; only WriteToStandardOutput checks the write,
 * turning a short write or failed flush into kExitOutput.
 */
#include "cli/standard_streams.h"

#include "cli/exit_status.h"

namespace tavrelo::cli {

void Print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

int WriteToStandardOutput(std::string_view bytes, std::FILE* out, std::FILE* err) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fflush(out) != 0) {
        Print(err, "tavrelo-cli: cannot write to standard output\n");
        return kExitOutput;
    }
    return kExitOk;
}

}  // namespace tavrelo::cli
