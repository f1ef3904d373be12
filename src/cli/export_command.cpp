#include "cli/export_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <utility>

#include "archive/tape_documents.h"
#include "cli/exit_status.h"
#include "cli/pending_output.h"
#include "export/csv_export.h"
#include "export/json_export.h"

namespace tavrelo::cli {
namespace {

// Exports each document it takes and passes the text on in pieces of about a megabyte.
class ExportSink final : public TapeDocumentSink {
  public:
    ExportSink(DocumentExport& format, PendingOutput& output) : format_(format), output_(output) {
        format_.Begin(text_);
    }

    void Take(rq& model, int index, const DocumentNumbers& numbers) override {
        format_.Document(model, index, numbers, text_);
        // The text is passed once it reaches 1 << 20 = 1048576 bytes, so one piece can run past
        // that by up to one document's text.
        if (text_.size() >= kPieceSize) Pass();
    }
    void Finish(rq&) override {
        format_.End(text_);
        // Passes whatever is left, the end included, even when it is well under a megabyte.
        Pass();
    }

  private:
    static constexpr std::size_t kPieceSize = 1 << 20;

    void Pass() {
        output_.Write(text_);
        text_.clear();
    }

    DocumentExport& format_;
    PendingOutput& output_;
    std::string text_;
};

}  // namespace

std::string ExportCommand::Description() const {
    return "Export the documents of a saved control-tape response (XML, like temp.xml), or "
           "documents of an archive, as JSON (one object per document) or CSV (one row per "
           "receipt line), UTF-8";
}

void ExportCommand::AddOptions(CLI::App& command) {
    CLI::Option* file = AddFileArgument(command);
    command.add_option("--format", format_, "json or csv")
        ->required()
        ->check(CLI::IsMember({"json", "csv"}))
        ->type_name("json|csv");
    command
        .add_option("--output", output_,
                    "Write to this file (atomically) instead of standard output")
        ->type_name("PATH");
    AddArchiveRenderOptions(command, archive_);
    CLI::Option* archive = command.get_option("--archive");
    // FILE and --archive exclude each other. Execute checks that one of them was given, because
    // CLI11 sees each option only on its own here.
    file->excludes(archive);
    AddTypeOption(command, selector_)->needs(archive);
}

int ExportCommand::Execute() {
    std::string archived;
    if (!archive_.target.empty()) {
        // An archive is read only for a chosen range; without --numbers or --dates nothing would
        // be selected.
        if (archive_.numbers.empty() && archive_.dates.empty()) {
            std::fputs("tavrelo-cli: export --archive needs --numbers or --dates\n", stderr);
            return kExitUsage;
        }
        int status = kExitOk;
        const auto selection =
            SelectArchivedDocuments(archive_, selector_, /*only_of_type=*/true, {}, status);
        if (!selection) return status;
        // The chosen documents become one response text, so the same loader and formatter serve
        // both sources.
        archived = archive::ResponseText(selection->documents);
    } else if (input_.empty()) {
        std::fputs("tavrelo-cli: export needs FILE or --archive\n", stderr);
        return kExitUsage;
    }
    std::unique_ptr<DocumentExport> format;
    if (format_ == "json") {
        format = std::make_unique<JsonExport>();
    } else {
        format = std::make_unique<CsvExport>();
    }
    PendingOutput output(output_);
    ExportSink sink(*format, output);
    const int status =
        archive_.target.empty() ? LoadInput(sink) : LoadResponse(std::move(archived), sink);
    if (status != kExitOk) return status;
    return output.Commit();
}

}  // namespace tavrelo::cli
