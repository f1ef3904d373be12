#include "cli/audit_command.h"

#include <CLI/CLI.hpp>

#include "audit/tape_audit.h"
#include "cli/exit_status.h"
#include "cli/standard_streams.h"
#include "common/cp1251.h"

namespace tavrelo::cli {
namespace {

class AuditSink final : public TapeDocumentSink {
  public:
    void Take(rq& model, int index, const DocumentNumbers& numbers) override {
        audit.Document(model, index, numbers);
    }
    TapeAudit audit;
};

}  // namespace

std::string AuditCommand::Description() const {
    return "Check a saved control-tape response (XML, like temp.xml): gaps and repeats of the "
           "document, receipt and Z-report numbers, receipt sums and payments, Z-report figures "
           "against their shift. Exit status 10 when it finds inconsistencies (warnings)";
}

void AuditCommand::AddOptions(CLI::App& command) { AddFileArgument(command)->required(); }

int AuditCommand::Execute() {
    AuditSink sink;
    if (const int status = LoadInput(sink); status != kExitOk) return status;
    const AuditReport report = sink.audit.Finish();
    std::string text;
    for (const std::string& line : AuditReportLines(report)) text += Cp1251ToUtf8(line) + "\n";
    if (const int status = WriteToStandardOutput(text); status != kExitOk) return status;
    return report.warnings() > 0 ? kExitFindings : kExitOk;
}

}  // namespace tavrelo::cli
