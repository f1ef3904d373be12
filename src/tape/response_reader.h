#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "model/document.h"
#include "model/exact_numbers.h"
#include "model/vocabulary.h"

namespace tavrelo {

// What a caller may follow of one read; every member is optional.
struct WalkHooks {
    // Receives the time spent in the walk itself (reading and parsing excluded), added to it.
    std::chrono::nanoseconds* walk_time = nullptr;
    // Called after each child of the root has been walked, with the model being filled; not
    // after a value that was no number. Its documents below cur() are final, and so are their
    // texts in `numbers`.
    std::function<void(rq& filling)> child_walked;
    // Receives the exact text of every attribute below the root, recorded by the walk where it
    // stores the value (model/exact_numbers.h). Filled as the walk goes: after a failure it holds
    // what was walked before it.
    ExactNumbers* numbers = nullptr;
};

// Reads one response of the register (the XML text of a retrieval, or a saved tape) and walks
// its document element into the model. platform/xml reads it with libxml2's streaming reader.
class ResponseReader {
  public:
    virtual ~ResponseReader() = default;

    // Does not clear the model or the state. Throws ParseError when the text is rejected (the
    // model is then left as it was) and ConversionError when a value is no number (the model is
    // then filled up to it). References into `model` taken before the call do not survive it.
    virtual void Read(std::string_view xml, rq& model, control& state,
                      const WalkHooks& hooks) const = 0;
};

}  // namespace tavrelo
