/*
 * Imports saved response files into an archive opened for writing. Each file is read and parsed
 * whole into documents. A file that cannot be read or parsed is reported and gives no documents,
 * but the remaining files still go in. StoreDocuments files every file's documents into the one
 * archive and tallies them per register in a single shared summary. It calls back for each version
 * that conflicts with the archived one. An archive failure stops the import at once, after
 * printing the summary of what was stored so far.
 */
#include "cli/import_command.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <system_error>

#include "archive/archive_error.h"
#include "archive/archive_import.h"
#include "archive/tape_documents.h"
#include "cli/archive_options.h"
#include "cli/exit_status.h"
#include "cli/standard_streams.h"
#include "common/atomic_file.h"
#include "common/cp1251.h"
#include "common/errors.h"
#include "platform/archive/tape_reader.h"

namespace tavrelo::cli {
namespace {

// The summary: one line per register, by fiscal number.
void PrintSummary(const archive::StoreSummary& registers) {
    std::string text;
    // The empty case is tested after the loop, which has then added nothing.
    for (const auto& [fn, counts] : registers) text += ArchiveSummaryLine(fn, counts);
    if (registers.empty()) text = "no documents imported\n";
    Print(stdout, text);
}

// The file's documents; on failure reports it and sets `status`.
std::vector<archive::IncomingDocument> ReadDocuments(const std::string& path, std::string& xml,
                                                     int& status) {
    const auto refuse = [&](const std::string& reason, int code) {
        Print(stderr, "tavrelo-cli: " + path + ": not imported: " + reason + "\n");
        // Only the first failure sets the status. With an unreadable file followed by a malformed
        // one, the exit status is the input status 3.
        if (status == kExitOk) status = code;
    };
    try {
        xml = ReadFile(path);  // a folder, which opens like an empty file, is refused here
    } catch (const FileError& error) {
        refuse(error.what(), kExitInput);
        // An unread file gives no documents, and the caller goes on with the next file.
        return {};
    }
    try {
        return archive::ReadTapeDocuments(xml);
    } catch (const ConversionError& error) {
        // The message quotes the value as the model holds it, in CP1251.
        refuse(Cp1251ToUtf8(error.what()), kExitBadResponse);
    } catch (const ParseError& error) {
        refuse(error.what(), kExitBadResponse);
    } catch (const archive::TapeShapeError& error) {
        refuse(error.what(), kExitBadResponse);
    }
    return {};
}

}  // namespace

std::string ImportCommand::Description() const {
    return "Import the documents of saved control-tape responses (XML, like temp.xml) into an "
           "archive";
}

void ImportCommand::AddOptions(CLI::App& command) {
    command.add_option("FILE", files_, "Control-tape responses (XML)")->required();
    AddArchiveTarget(command);
}

int ImportCommand::Execute() {
    int status = kExitOk;
    const auto archive = OpenArchive(archive::OpenMode::kWrite, status);
    if (!archive) return status;
    archive::StoreSummary registers;
    for (const std::string& path : files_) {
        std::string xml;
        const std::vector<archive::IncomingDocument> documents = ReadDocuments(path, xml, status);
        // If absolute fails, the error is ignored and the arrival holds an empty path.
        std::error_code ignored;
        // Every file's documents are recorded as arriving by import, from the file's absolute
        // path.
        archive::Arrival arrival{"import", std::filesystem::absolute(path, ignored).string(), {}};
        try {
            // Also called for a file that failed to read, with an empty list of documents.
            archive::StoreDocuments(
                *archive, arrival, documents, registers, [&](const archive::DocumentFacts& facts) {
                    // The fiscal number is held in CP1251 and is converted for the UTF-8 message.
                    Print(stderr, "tavrelo-cli: " + path + ": register " + Cp1251ToUtf8(facts.fn) +
                                      ", document " + std::to_string(facts.di) +
                                      ": differs from the archived document; "
                                      "kept aside as a conflict, the archived "
                                      "one is unchanged\n");
                });
        } catch (const archive::ArchiveError& error) {
            // Shows what was stored before the archive failed.
            PrintSummary(registers);
            return ReportArchiveFailure(error.what());
        }
    }
    PrintSummary(registers);
    // The first file failure's status, or 0 when every file was imported.
    return status;
}

}  // namespace tavrelo::cli
