/*
 * Carries out the audit command on either a response FILE or a register in an archive; the two
 * exclude each other. For an archive, it first runs the archive-level audit on the chosen register
 * and period. The selected documents are then joined into one response text and loaded through the
 * same path as a file, into a counting sink around TapeAudit. Both sets of findings are merged
 * into one report and written as UTF-8 lines.
 */
#include "cli/audit_command.h"

#include <CLI/CLI.hpp>
#include <utility>

#include "archive/archive_error.h"
#include "archive/tape_documents.h"
#include "audit/archive_audit.h"
#include "audit/tape_audit.h"
#include "cli/archive_options.h"
#include "cli/exit_status.h"
#include "cli/standard_streams.h"
#include "common/cp1251.h"
#include "render/render_documents.h"

namespace tavrelo::cli {

std::string AuditCommand::Description() const {
    return "Check a saved control-tape response (XML, like temp.xml), or a register's documents "
           "in an archive: gaps and repeats of the document, receipt and Z-report numbers, "
           "receipt sums and payments, Z-report figures against their shift; in an archive also "
           "the numbers the register never gave, gaps between syncs and conflicting versions. "
           "Exit status 10 when it finds inconsistencies (warnings)";
}

void AuditCommand::AddOptions(CLI::App& command) {
    CLI::Option* file = AddFileArgument(command);
    AddArchiveSelectionOptions(command, archive_, /*numbers=*/false);
    file->excludes(command.get_option("--archive"));
}

int AuditCommand::Execute() {
    CountingSink<TapeAudit> sink;
    std::vector<Finding> archive_findings;
    if (!archive_.target.empty()) {
        int status = kExitOk;
        auto selection =
            SelectArchivedDocuments(archive_, kSelectAll, /*only_of_type=*/false, {}, status);
        if (!selection) return status;
        // With no register, the archive is empty: the archive audit is skipped and an empty
        // response is still loaded.
        if (selection->fn) {
            try {
                archive_findings =
                    AuditArchive(*selection->archive, *selection->fn, selection->period);
            } catch (const archive::ArchiveError& error) {
                return ReportArchiveFailure(error.what());
            }
        }
        std::string xml = archive::ResponseText(selection->documents);
        // The joined text now holds the documents, so the separate copies are dropped before
        // loading.
        selection->documents.clear();
        if (status = LoadResponse(std::move(xml), sink); status != kExitOk) return status;
    } else if (input_.empty()) {
        std::fputs("tavrelo-cli: audit needs FILE or --archive\n", stderr);
        return kExitUsage;
    } else if (const int status = LoadInput(sink); status != kExitOk) {
        return status;
    }
    // Finish is called only after the whole response has gone through the sink, as the numbering
    // checks need.
    const AuditReport report =
        AddArchiveFindings(sink.counter.Finish(), std::move(archive_findings));
    std::string text;
    for (const std::string& line : AuditReportLines(report)) text += Cp1251ToUtf8(line) + "\n";
    if (const int status = WriteToStandardOutput(text); status != kExitOk) return status;
    // Only warnings give kExitFindings; notes alone leave the status kExitOk.
    return report.warnings() > 0 ? kExitFindings : kExitOk;
}

}  // namespace tavrelo::cli
