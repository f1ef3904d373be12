#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "cli/command.h"
#include "tape/load_tape.h"
#include "tape/tape_walk.h"

namespace CLI {
class Option;
}

namespace tavrelo::cli {

// Runs `read`, which reads a control-tape response, and turns its failure into the report of
// the request window for a failed retrieval (tape_output.h) and an exit status: kExitInput when
// the file cannot be read, kExitBadResponse when it is no well-formed XML or holds a value that
// is no number. kExitOk when it succeeds.
int ReportTapeFailures(const std::function<void()>& read, std::FILE* err = stderr);

// Walks a response already read (archived documents framed by archive::ResponseText) as
// TapeFileCommand::LoadInput walks a file, with its failures reported alike.
int LoadResponse(std::string xml, TapeDocumentSink& sink);

// The base of the commands that read one saved tape file (render FILE, export, audit): its FILE
// argument, the reading and walking of the file, and its failures reported alike.
class TapeFileCommand : public Command {
  protected:
    // Declares FILE, "Control-tape response (XML)".
    CLI::Option* AddFileArgument(CLI::App& command);

    // The file's bytes; on failure reports it and gives its exit status, else kExitOk.
    int ReadInput(std::string& xml) const;

    // Reads and walks the file once, handing each document to `sink` and letting it go
    // (tape/load_tape.h); on failure reports it and gives its exit status, else kExitOk.
    int LoadInput(TapeDocumentSink& sink) const;

    std::string input_;
};

}  // namespace tavrelo::cli
