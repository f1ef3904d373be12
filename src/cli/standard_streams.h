#pragma once

#include <cstdio>
#include <string_view>

namespace tavrelo::cli {

// Writes `text` to `stream` and flushes it; for messages, whose failure nobody could be told of.
void Print(std::FILE* stream, std::string_view text);

// The one way the commands write their result to standard output: all of `bytes`, flushed. When
// that fails, reports it on `err` and gives kExitOutput; kExitOk otherwise.
int WriteToStandardOutput(std::string_view bytes, std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace tavrelo::cli
