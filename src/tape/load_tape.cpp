#include "tape/load_tape.h"

#include "common/atomic_file.h"

namespace tavrelo {

void LoadTape(const ResponseReader& reader, const std::filesystem::path& path, bool keep_documents,
              TapeDocumentSink& sink, LoadedTape& tape) {
    tape.xml = ReadFile(path);  // a folder, which opens like an empty file, is refused here
    control state;
    TapeWalkOptions options;
    options.keep_documents = keep_documents;
    options.numbers = &tape.numbers;
    WalkTape(reader, tape.xml, tape.model, state, options, sink);
}

}  // namespace tavrelo
