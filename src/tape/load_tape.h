#pragma once

#include <filesystem>
#include <string>

#include "model/document.h"
#include "model/exact_numbers.h"
#include "tape/response_reader.h"
#include "tape/tape_walk.h"

namespace tavrelo {

// A saved tape file (a "temp.xml", a file of fetch --xml, an exported or archived tape) as read.
struct LoadedTape {
    std::string xml;       // the file's bytes
    rq model;              // its documents: all of them when kept, else the first
    ExactNumbers numbers;  // their exact number texts, likewise
};

// The one way the programs read a tape file for its documents (export, audit, the viewer): reads
// the file at `path` and walks it once with `reader`, recording the exact number texts, and hands
// every document to `sink` as soon as the walk has left it (tape_walk.h). Throws FileError when
// the file cannot be read (a folder is refused alike), ParseError when it is no well-formed XML
// and ConversionError when a value is no number; `tape` is then to be dropped.
void LoadTape(const ResponseReader& reader, const std::filesystem::path& path, bool keep_documents,
              TapeDocumentSink& sink, LoadedTape& tape);

// The same for a response already read (the documents of an archive): `xml` becomes tape.xml.
void LoadTapeText(const ResponseReader& reader, std::string xml, bool keep_documents,
                  TapeDocumentSink& sink, LoadedTape& tape);

}  // namespace tavrelo
