#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/vocabulary.h"
#include "render/render_documents.h"
#include "tape/response_reader.h"
#include "tape/tape_walk.h"

namespace tavrelo {

// Takes the tape text of a response, one document at a time.
class TapeLineSink {
  public:
    virtual ~TapeLineSink() = default;
    // The lines of one document, or the single line of a response without documents: CP1251,
    // one string per line, trailing spaces kept. The sink may move them away; the list is
    // cleared afterwards.
    virtual void Take(std::vector<std::string>& lines) = 0;
};

// Collects every line in one list, as a display list holds them.
class CollectedLines final : public TapeLineSink {
  public:
    void Take(std::vector<std::string>& lines) override;
    std::vector<std::string> lines;
};

// Where RenderTape spends its time, added to what the members hold.
struct TapeTimes {
    std::chrono::nanoseconds walk{};    // the walk into the model, reading and parsing excluded
    std::chrono::nanoseconds render{};  // the layouts
    std::chrono::nanoseconds sink{};    // the sink's Take
};

struct TapeRenderOptions {
    int selector = kSelectAll;  // the document type, as RenderDocuments takes it
    std::filesystem::path error_log = kDefaultErrorLog;
    // Whether the model keeps its documents. A caller that only wants the text lets each
    // document go once it is rendered, so a tape of any length needs the memory of about one
    // document (the first stays: every header quotes its fiscal number).
    bool keep_documents = true;
    TapeTimes* times = nullptr;
    // Where the walk records the exact number texts, for a caller that also exports or checks
    // the tape (tape_walk.h); none are recorded without it.
    ExactNumbers* numbers = nullptr;
};

// Renders each document it takes as RenderDocuments renders it in the finished model, and hands
// its lines to a TapeLineSink; at the end, the line of a response without documents, or the
// message of the last render error into the error log. The render step of RenderTape, for a
// caller that walks the tape itself (LoadTape).
class TapeRender final : public TapeDocumentSink {
  public:
    TapeRender(const TapeRenderOptions& options, TapeLineSink& sink)
        : options_(options), sink_(sink) {}

    void Take(rq& model, int index, const DocumentNumbers& numbers) override;
    void Finish(rq& model) override;

    // The documents stopped by a render error.
    int failed() const { return failed_; }

  private:
    void Hand();

    const TapeRenderOptions& options_;
    TapeLineSink& sink_;
    int failed_ = 0;
    std::string last_error_;
    std::vector<std::string> lines_;
};

// The one way from a response to its tape text. Reads `xml` with `reader` into `model` and
// `state` (neither is cleared first) and renders every selected document as soon as the walk
// has left it, handing its lines to `sink`: the text is the same as RenderDocuments gives for the
// finished model, and so is the model when it keeps its documents.
//
// Throws what the reader throws; the sink may then have taken the lines of the documents before
// the failure, which the caller drops. When the whole response was read, a document stopped by
// a render error has left its lines so far, and the message of the last such error replaces the
// contents of `error_log`. Returns the number of documents stopped that way.
int RenderTape(const ResponseReader& reader, std::string_view xml, rq& model, control& state,
               const TapeRenderOptions& options, TapeLineSink& sink);

}  // namespace tavrelo
