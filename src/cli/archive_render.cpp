/*
 * Selects archived documents for render, export and audit, and renders them for render --archive.
 * It checks the numbers or dates first, in the same order the request window does. Only then does
 * it open the archive for reading. It builds one DocumentQuery with a DI range, a Z-report number
 * range or a timestamp range, and optionally a document kind. After the register is chosen, it
 * reads the XML of the matching documents.
 */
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

// Converts the CP1251 message to UTF-8 and flushes so the text reaches stderr before the command
// exits.
void Message(const std::string& cp1251) {
    std::fputs(("tavrelo-cli: " + Cp1251ToUtf8(cp1251) + "\n").c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

void AddArchiveSelectionOptions(CLI::App& command, ArchiveRenderOptions& options, bool numbers) {
    AddArchiveOption(command, options.target, false);
    // The option is looked up again so the other options can require it with needs().
    CLI::Option* archive = command.get_option("--archive");
    command
        .add_option("--register", options.register_fn,
                    "With --archive: the fiscal number (FN) of the register; may be left out "
                    "when the archive holds one register")
        ->type_name("FN")
        ->needs(archive);
    AddDateRangeOption(command, "--dates", options.dates,
                       "With --archive: start and end of the period");
    CLI::Option* dates = command.get_option("--dates");
    dates->needs(archive);
    // audit passes false, so it gets no --numbers.
    if (!numbers) return;
    AddNumberRangeOption(command, options.numbers,
                         "With --archive: first and last document number (Z-report number with "
                         "--type z)")
        ->needs(archive)
        ->excludes(dates);
}

void AddArchiveRenderOptions(CLI::App& command, ArchiveRenderOptions& options) {
    AddArchiveSelectionOptions(command, options, true);
}

std::optional<ArchiveSelection> SelectArchivedDocuments(const ArchiveRenderOptions& options,
                                                        int selector, bool only_of_type,
                                                        const archive::ArchiveOpenOptions& open,
                                                        int& status) {
    ArchiveSelection selection;
    archive::DocumentQuery query;
    // Checked as the request window checks them, before anything is read.
    if (!options.numbers.empty()) {
        // The first bound is checked before the order: "0 5" gets the first-number message, while
        // "5 3" gets the last-number message.
        const int first = ParseInt(options.numbers[0]);
        const int last = ParseInt(options.numbers[1]);
        if (first < 1) {
            Message(FirstNumberMessage());
            status = kExitCheckFailed;
            return std::nullopt;
        }
        if (last < first) {
            Message(LastNumberMessage());
            status = kExitCheckFailed;
            return std::nullopt;
        }
        // With the Z-report selector the numbers are Z-report numbers and limit the kind;
        // otherwise they are a DI range over documents of any kind.
        if (selector == kSelectZvits) {
            query.kind = archive::DocumentKind::kZReport;
            query.number = archive::Range{first, last};
        } else {
            query.di = archive::Range{first, last};
        }
    } else if (!options.dates.empty()) {
        // PeriodOfDates reports the error and sets status itself.
        selection.period = PeriodOfDates(options.dates, status);
        if (!selection.period) return std::nullopt;
        query.timestamp = selection.period;
    }
    // Receipts and cash-in/out documents are both receipts to the archive; the cash ones are
    // picked out while reading, below.
    if (only_of_type && selector == kSelectZvits) {
        query.kind = archive::DocumentKind::kZReport;
    } else if (only_of_type && (selector == kSelectChecks || selector == kSelectCashInOut)) {
        query.kind = archive::DocumentKind::kReceipt;
    }

    selection.archive =
        OpenArchiveForCommand(options.target, archive::OpenMode::kRead, open, status);
    if (!selection.archive) return std::nullopt;
    try {
        selection.fn = ChooseRegister(*selection.archive, options.register_fn, status);
        // A refusal leaves status nonzero; this check must come before the test of fn, which is
        // also empty when the archive has no registers.
        if (status != kExitOk) return std::nullopt;
        // An empty archive gives a selection with no register and no documents, and status stays
        // kExitOk.
        if (!selection.fn) return selection;
        query.fn = selection.fn;
        for (archive::ArchivedText& found : selection.archive->Texts(query)) {
            // Among receipts, receipt_type 2 marks a cash-in/out document.
            if (only_of_type && selector == kSelectCashInOut && found.document.receipt_type != 2) {
                continue;
            }
            // The XML is moved out, so `found` is not read after this.
            selection.documents.push_back(std::move(found.xml));
        }
    } catch (const archive::ArchiveError& error) {
        status = ReportArchiveFailure(error.what());
        return std::nullopt;
    }
    return selection;
}

int RenderFromArchive(const ArchiveRenderOptions& options, const OutputOptions& output,
                      const archive::ArchiveOpenOptions& open) {
    // Unlike audit, render takes no whole register, so one of the two selections is required.
    if (options.numbers.empty() && options.dates.empty()) {
        std::fputs("tavrelo-cli: render --archive needs --numbers or --dates\n", stderr);
        return kExitUsage;
    }
    int status = kExitOk;
    // Document types are not filtered here, so render gets every document in the range.
    const auto selection = SelectArchivedDocuments(options, output.selector, false, open, status);
    if (!selection) return status;
    return RenderArchivedDocuments(selection->documents, output);
}

}  // namespace tavrelo::cli
