#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "link/exchange.h"
#include "link/handshake.h"
#include "retrieval/retrieval_observer.h"

namespace tavrelo::cli {

// Reports on stderr what the desktop shows in message boxes and windows: messages (UTF-8, each
// line prefixed "tavrelo-cli: "), and, when stderr is a terminal, the handshake countdown and the
// retrieval progress on one line that is rewritten.
class TerminalReporter : public RetrievalObserver,
                         public HandshakeObserver,
                         public ConnectionLossHandler {
  public:
    explicit TerminalReporter(std::FILE* err = stderr);
    ~TerminalReporter() override;

    void Message(const std::string& utf8);
    // Ends a progress or countdown line, if one is showing.
    void EndLine();

    void ShowMessage(const std::string& text) override;
    void RetrievalStarted() override;
    void DocumentStarting(int) override {}
    void ProgressChanged(const std::string& text) override;

    // When the retrieval by numbers began and when its last document was in, for --timings:
    // the exchanges lie between the two, the writing of the XML file after the second.
    std::chrono::steady_clock::time_point retrieval_started() const { return retrieval_started_; }
    std::chrono::steady_clock::time_point last_document_in() const { return last_document_in_; }

    void WaitStarted() override {}
    void CountdownChanged(const std::string& text) override;
    bool Aborted() override { return false; }
    void WaitFinished() override { EndLine(); }

    void OnConnectionLost(const std::string& message, const std::string& detail) override;

    // For one of several registers worked on at once (sync --registers): every message line
    // starts with `prefix` after "tavrelo-cli: ", and no progress or countdown line is shown, as
    // the lines of several would garble each other.
    void ShareTerminal(const std::string& prefix);

  private:
    void Status(const std::string& utf8);

    std::FILE* err_;
    bool terminal_;
    bool line_open_ = false;
    std::string prefix_;
    std::chrono::steady_clock::time_point retrieval_started_{};
    std::chrono::steady_clock::time_point last_document_in_{};
};

}  // namespace tavrelo::cli
