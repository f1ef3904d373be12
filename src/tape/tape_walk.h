#pragma once

#include <chrono>
#include <string_view>

#include "model/document.h"
#include "model/document_numbers.h"
#include "model/exact_numbers.h"
#include "model/vocabulary.h"
#include "tape/response_reader.h"

namespace tavrelo {

// Takes the documents of a response one at a time, each as soon as the walk has left it.
class TapeDocumentSink {
  public:
    virtual ~TapeDocumentSink() = default;
    // Document `index` of `model`, final. `numbers` are its exact number texts; empty when the
    // walk was not asked to record them.
    virtual void Take(rq& model, int index, const DocumentNumbers& numbers) = 0;
    // After the whole response was read and every document taken; not after a failure.
    virtual void Finish(rq& model) { (void)model; }
};

// Hands each document to one counter that reads documents as they pass (the audit, the turnover).
template <class Counter>
class CountingSink final : public TapeDocumentSink {
  public:
    void Take(rq& model, int index, const DocumentNumbers& numbers) override {
        counter.Document(model, index, numbers);
    }
    Counter counter;
};

struct TapeWalkOptions {
    // Whether the model keeps its documents (and `numbers` their texts). A caller that only
    // passes each document on lets it go once taken, so a tape of any length needs the memory of
    // about one document (the first stays: every tape header quotes its fiscal number).
    bool keep_documents = true;
    // Where the walk records the exact number texts; none are recorded without it.
    ExactNumbers* numbers = nullptr;
    // Receives the time spent in the walk itself, reading and parsing excluded, added to it.
    std::chrono::nanoseconds* walk_time = nullptr;
};

// The one pass over a response: reads `xml` with `reader` into `model` and `state` (neither is
// cleared first) and hands every document below cur() to `sink` as soon as the walk has left it,
// then calls Finish. Throws what the reader throws; the sink may then have taken the documents
// before the failure, which the caller drops.
void WalkTape(const ResponseReader& reader, std::string_view xml, rq& model, control& state,
              const TapeWalkOptions& options, TapeDocumentSink& sink);

}  // namespace tavrelo
