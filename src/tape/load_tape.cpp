/*
 * Loads a tape into a LoadedTape and walks it once, handing documents to the sink; the path form
 * only reads the file's bytes and passes them on to the text form.
 */
#include "tape/load_tape.h"

#include <utility>

#include "common/atomic_file.h"

namespace tavrelo {

void LoadTape(const ResponseReader& reader, const std::filesystem::path& path, bool keep_documents,
              TapeDocumentSink& sink, LoadedTape& tape) {
    // A folder, which opens like an empty file, is refused here.
    LoadTapeText(reader, ReadFile(path), keep_documents, sink, tape);
}

void LoadTapeText(const ResponseReader& reader, std::string xml, bool keep_documents,
                  TapeDocumentSink& sink, LoadedTape& tape) {
    // The walk reads tape.xml rather than the parameter, so the bytes are moved in first; each
    // load starts with a fresh walk state.
    tape.xml = std::move(xml);
    control state;
    TapeWalkOptions options;
    options.keep_documents = keep_documents;
    options.numbers = &tape.numbers;
    WalkTape(reader, tape.xml, tape.model, state, options, sink);
}

}  // namespace tavrelo
