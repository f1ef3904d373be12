#pragma once

#include <string>

#include "model/document.h"
#include "model/document_numbers.h"
#include "model/exact_numbers.h"

namespace tavrelo {

// An export written one document at a time, so that a tape of any length can be exported as it
// is walked: the texts of Begin, of each document in turn and of End, joined, are the export.
// Reads the model for the shape of the tape and the number texts for every number.
class DocumentExport {
  public:
    virtual ~DocumentExport() = default;
    virtual void Begin(std::string& out) = 0;
    virtual void Document(rq& model, int index, const DocumentNumbers& numbers,
                          std::string& out) = 0;
    virtual void End(std::string& out) = 0;
};

// The documents 0 to cur() - 1 of a walked response through `format`, in one text.
std::string ExportAll(DocumentExport& format, rq& model, const ExactNumbers& numbers);

}  // namespace tavrelo
