#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"

namespace tavrelo::archive {

// A response that is well-formed XML but cannot be cut into archived documents.
class TapeShapeError : public Error {
  public:
    using Error::Error;
};

// The documents of a response exactly as the register sent them: for each DAT, the bytes from
// its "<DAT" to the end of the MAC that follows it. The text must be one the XML parser has
// accepted whole; the cut only finds the borders. Throws TapeShapeError when the response does
// not declare windows-1251 (the archive keeps those bytes and frames them so again), holds a
// document type declaration (its entities would not travel with the documents), or when its
// root holds anything but DAT and MAC pairs and white space between them.
std::vector<std::string_view> SplitTapeDocuments(std::string_view response);

// A response around `documents` with the framing of a retrieval: the XML declaration, <RQ V="1">,
// one line per document, </RQ>, each line ended by CR LF.
std::string ResponseText(const std::vector<std::string>& documents);

}  // namespace tavrelo::archive
