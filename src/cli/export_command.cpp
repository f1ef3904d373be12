#include "cli/export_command.h"

#include <CLI/CLI.hpp>
#include <memory>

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
        if (text_.size() >= kPieceSize) Pass();
    }
    void Finish(rq&) override {
        format_.End(text_);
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
    return "Export the documents of a saved control-tape response (XML, like temp.xml) as JSON "
           "(one object per document) or CSV (one row per receipt line), UTF-8";
}

void ExportCommand::AddOptions(CLI::App& command) {
    AddFileArgument(command)->required();
    command.add_option("--format", format_, "json or csv")
        ->required()
        ->check(CLI::IsMember({"json", "csv"}))
        ->type_name("json|csv");
    command
        .add_option("--output", output_,
                    "Write to this file (atomically) instead of standard output")
        ->type_name("PATH");
}

int ExportCommand::Execute() {
    std::unique_ptr<DocumentExport> format;
    if (format_ == "json") {
        format = std::make_unique<JsonExport>();
    } else {
        format = std::make_unique<CsvExport>();
    }
    PendingOutput output(output_);
    ExportSink sink(*format, output);
    if (const int status = LoadInput(sink); status != kExitOk) return status;
    return output.Commit();
}

}  // namespace tavrelo::cli
