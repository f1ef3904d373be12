#pragma once

#include <string>

#include "export/document_export.h"
#include "model/document.h"
#include "model/exact_numbers.h"

namespace tavrelo {

// The documents 0 to cur() - 1 of a walked response as a JSON array of objects, UTF-8, indented
// by two spaces, with a line feed at the end. Amounts are decimal strings in currency units
// ("12.00"), quantities decimal strings in units ("1.500"), rates the text the tape wrote
// ("20.00"); codes and counts are integers. Read from `model` for the shape of the tape and from
// `numbers` (collected from the same XML) for every number.
std::string ExportJson(rq& model, const ExactNumbers& numbers);

// The same, one document at a time.
class JsonExport final : public DocumentExport {
  public:
    void Begin(std::string&) override {}
    void Document(rq& model, int index, const DocumentNumbers& numbers, std::string& out) override;
    void End(std::string& out) override;

  private:
    bool empty_ = true;
};

}  // namespace tavrelo
