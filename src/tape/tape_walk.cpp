/*
 * Walks a response once and hands each finished document to a TapeDocumentSink in index order.
 * Handing remembers the next index not yet handed, so the child_walked hook and the call after
 * Read each hand only the new documents below cur(), and Finish follows only a complete read.
 */
#include "tape/tape_walk.h"

namespace tavrelo {
namespace {

// Hands the documents below `end` that are not handed yet, letting each go unless kept.
class Handing {
  public:
    Handing(const TapeWalkOptions& options, const ExactNumbers& numbers, TapeDocumentSink& sink)
        : options_(options), numbers_(numbers), sink_(sink) {}

    void Below(rq& model, int end) {
        for (; next_ < end; ++next_) {
            sink_.Take(model, next_, DocumentNumbers(numbers_, next_));
            // Document 0 is never let go, because tape headers quote its fiscal number; its
            // recorded numbers are released alongside the rest.
            if (!options_.keep_documents && next_ != 0) {
                model.release_dat(next_);
                if (options_.numbers != nullptr) options_.numbers->Release(next_);
            }
        }
    }

  private:
    const TapeWalkOptions& options_;
    const ExactNumbers& numbers_;
    TapeDocumentSink& sink_;
    int next_ = 0;
};

}  // namespace

void WalkTape(const ResponseReader& reader, std::string_view xml, rq& model, control& state,
              const TapeWalkOptions& options, TapeDocumentSink& sink) {
    const ExactNumbers none;
    Handing handing(options, options.numbers != nullptr ? *options.numbers : none, sink);
    WalkHooks hooks;
    hooks.walk_time = options.walk_time;
    hooks.numbers = options.numbers;
    hooks.child_walked = [&handing](rq& filling) { handing.Below(filling, filling.cur()); };
    reader.Read(xml, model, state, hooks);
    handing.Below(model, model.cur());
    sink.Finish(model);
}

}  // namespace tavrelo
