/*
 * Writes messages and a rewritable status line to an error stream. It tracks whether a status line
 * is open, so that a message, the end of a wait or destruction first breaks that line with a
 * newline. Status draws only when the stream is a terminal, and ShareTerminal switches that off
 * for the reporter's remaining life.
 */
#include "cli/terminal_reporter.h"

#include <unistd.h>

#include <algorithm>

#include "common/cp1251.h"

namespace tavrelo::cli {

TerminalReporter::TerminalReporter(std::FILE* err)
    : err_(err), terminal_(::isatty(::fileno(err)) == 1) {}

// Leaves the stream on a fresh line if progress or a countdown was still showing when the reporter
// goes away.
TerminalReporter::~TerminalReporter() { EndLine(); }

void TerminalReporter::Message(const std::string& utf8) {
    EndLine();
    std::string text;
    std::size_t start = 0;
    // The <= also emits the piece after a final newline, so "a\n" gives two lines, the second only
    // the prefix, and an empty text gives one prefixed empty line.
    while (start <= utf8.size()) {
        const std::size_t end = std::min(utf8.find('\n', start), utf8.size());
        text += "tavrelo-cli: " + prefix_ + utf8.substr(start, end - start) + "\n";
        start = end + 1;
    }
    std::fputs(text.c_str(), err_);
    std::fflush(err_);
}

void TerminalReporter::EndLine() {
    if (!line_open_) return;
    std::fputs("\n", err_);
    std::fflush(err_);
    line_open_ = false;
}

void TerminalReporter::Status(const std::string& utf8) {
    if (!terminal_) return;
    // Rewrites the line in place; the erase sequence drops what a longer text left behind.
    std::fputs(("\r" + utf8 + "\x1b[K").c_str(), err_);
    std::fflush(err_);
    line_open_ = true;
}

void TerminalReporter::ShowMessage(const std::string& text) { Message(Cp1251ToUtf8(text)); }

void TerminalReporter::RetrievalStarted() {
    retrieval_started_ = std::chrono::steady_clock::now();
    last_document_in_ = retrieval_started_;
}

void TerminalReporter::ProgressChanged(const std::string& text) {
    // Stamped even when nothing is drawn, since --timings reads it through last_document_in.
    last_document_in_ = std::chrono::steady_clock::now();
    // Called once per document: nothing is converted for a line that is not shown.
    if (terminal_) Status(Cp1251ToUtf8(text));
}

void TerminalReporter::CountdownChanged(const std::string& text) {
    Status("Запрос соединения: " + Cp1251ToUtf8(text));
}

void TerminalReporter::OnConnectionLost(const std::string& message, const std::string& detail) {
    Message(Cp1251ToUtf8(message) + " (" + detail + ")");
}

void TerminalReporter::ShareTerminal(const std::string& prefix) {
    EndLine();
    prefix_ = prefix;
    terminal_ = false;
}

}  // namespace tavrelo::cli
