#include "cli/tape_file_command.h"

#include <CLI/CLI.hpp>
#include <utility>

#include "cli/exit_status.h"
#include "cli/tape_output.h"
#include "common/atomic_file.h"
#include "common/cp1251.h"
#include "common/errors.h"
#include "platform/xml/parse_response.h"

namespace tavrelo::cli {

int ReportTapeFailures(const std::function<void()>& read, std::FILE* err) {
    try {
        read();
    } catch (const FileError& error) {
        ReportResponseFailure(error.what(), err);
        return kExitInput;
    } catch (const ParseError& error) {
        ReportResponseFailure(error.what(), err);
        return kExitBadResponse;
    } catch (const ConversionError& error) {
        // The message quotes the value as the model holds it, in CP1251.
        ReportResponseFailure(Cp1251ToUtf8(error.what()), err);
        return kExitBadResponse;
    }
    return kExitOk;
}

int LoadResponse(std::string xml, TapeDocumentSink& sink) {
    LoadedTape tape;
    return ReportTapeFailures([&] {
        LoadTapeText(XmlResponseReader(), std::move(xml), /*keep_documents=*/false, sink, tape);
    });
}

CLI::Option* TapeFileCommand::AddFileArgument(CLI::App& command) {
    return command.add_option("FILE", input_, "Control-tape response (XML)");
}

int TapeFileCommand::ReadInput(std::string& xml) const {
    // ReadFile refuses a folder, which opens like an empty file: it is no response.
    return ReportTapeFailures([&] { xml = ReadFile(input_); });
}

int TapeFileCommand::LoadInput(TapeDocumentSink& sink) const {
    LoadedTape tape;
    return ReportTapeFailures(
        [&] { LoadTape(XmlResponseReader(), input_, /*keep_documents=*/false, sink, tape); });
}

}  // namespace tavrelo::cli
