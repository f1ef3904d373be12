#include "cli/archive_render.h"

#include <CLI/CLI.hpp>

#include "archive/archive_error.h"
#include "cli/archive_options.h"
#include "cli/date_options.h"
#include "cli/exit_status.h"
#include "common/cp1251.h"
#include "common/errors.h"
#include "common/numbers.h"
#include "render/render_documents.h"
#include "retrieval/retrieval_messages.h"

namespace tavrelo::cli {
namespace {

std::string CheckInteger(const std::string& text) {
    try {
        ParseInt(text);
    } catch (const ConversionError&) {
        return "\"" + text + "\" is not a decimal integer";
    }
    return {};
}

void Message(const std::string& cp1251) {
    std::fputs(("tavrelo-cli: " + Cp1251ToUtf8(cp1251) + "\n").c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

void AddArchiveRenderOptions(CLI::App& command, ArchiveRenderOptions& options) {
    AddArchiveOption(command, options.target, false);
    CLI::Option* archive = command.get_option("--archive");
    command
        .add_option("--register", options.register_fn,
                    "With --archive: the fiscal number (FN) of the register; may be left out "
                    "when the archive holds one register")
        ->type_name("FN")
        ->needs(archive);
    CLI::Option* numbers =
        command
            .add_option("--numbers", options.numbers,
                        "With --archive: first and last document number (Z-report number with "
                        "--type z)")
            ->expected(2)
            ->type_name("FIRST LAST")
            ->check(CLI::Validator(CheckInteger, "INTEGER"))
            ->needs(archive);
    AddDateRangeOption(command, "--dates", options.dates,
                       "With --archive: start and end of the period");
    command.get_option("--dates")->needs(archive)->excludes(numbers);
}

int RenderFromArchive(const ArchiveRenderOptions& options, const OutputOptions& output,
                      const archive::ArchiveOpenOptions& open) {
    if (options.numbers.empty() && options.dates.empty()) {
        std::fputs("tavrelo-cli: render --archive needs --numbers or --dates\n", stderr);
        return kExitUsage;
    }
    int status = kExitOk;
    archive::DocumentQuery query;
    // Checked as the request window checks them, before anything is read.
    if (!options.numbers.empty()) {
        const int first = ParseInt(options.numbers[0]);
        const int last = ParseInt(options.numbers[1]);
        if (first < 1) {
            Message(FirstNumberMessage());
            return kExitCheckFailed;
        }
        if (last < first) {
            Message(LastNumberMessage());
            return kExitCheckFailed;
        }
        if (output.selector == kSelectZvits) {
            query.kind = archive::DocumentKind::kZReport;
            query.number = archive::Range{first, last};
        } else {
            query.di = archive::Range{first, last};
        }
    } else {
        query.timestamp = PeriodOfDates(options.dates, status);
        if (!query.timestamp) return status;
    }

    const auto archive =
        OpenArchiveForCommand(options.target, archive::OpenMode::kRead, open, status);
    if (!archive) return status;
    std::vector<std::string> documents;
    try {
        query.fn = ChooseRegister(*archive, options.register_fn, status);
        if (status != kExitOk) return status;
        if (query.fn) {
            for (archive::ArchivedText& found : archive->Texts(query)) {
                documents.push_back(std::move(found.xml));
            }
        }
    } catch (const archive::ArchiveError& error) {
        return ReportArchiveFailure(error.what());
    }
    return RenderArchivedDocuments(documents, output);
}

}  // namespace tavrelo::cli
