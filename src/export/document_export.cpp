/*
 * Runs a DocumentExport over a model: Begin, then Document for each index below cur() with that
 * document's numbers, then End, all into one string.
 */
#include "export/document_export.h"

namespace tavrelo {

std::string ExportAll(DocumentExport& format, rq& model, const ExactNumbers& numbers) {
    std::string out;
    format.Begin(out);
    for (int index = 0; index < model.cur(); ++index) {
        format.Document(model, index, DocumentNumbers(numbers, index), out);
    }
    format.End(out);
    return out;
}

}  // namespace tavrelo
