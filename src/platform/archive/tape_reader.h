#pragma once

#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "archive/document_facts.h"

namespace tavrelo::archive {

// What the archive keeps of one document to find it, read from the exact XML texts of its bytes
// (a DAT through its MAC, Windows-1251). Throws ParseError or ConversionError for a document the
// walk refuses, TapeShapeError for one without a fiscal number or a whole DI, or whose MAC
// names another DI.
DocumentFacts ExtractDocumentFacts(std::string_view document_xml);

// The documents of a saved response (a temp.xml, a --xml file) for the archive, pointing into
// `response`. The response is first taken as `render` takes it, whole: a text the parser or the
// walk refuses throws ParseError or ConversionError and gives nothing. Then TapeShapeError as
// SplitTapeDocuments and ExtractDocumentFacts say.
std::vector<IncomingDocument> ReadTapeDocuments(std::string_view response);

// The facts of several documents (each a DAT through its MAC) in one walk, in their order, as
// ExtractDocumentFacts gives them one by one; a sync reads a batch of documents so. Throws as
// ReadTapeDocuments for all of them when one cannot be read.
std::vector<DocumentFacts> ExtractFactsOfDocuments(const std::vector<std::string_view>& documents);

}  // namespace tavrelo::archive
