/*
 * Turns each document the tape walk hands over into text lines and passes them to a line sink as
 * soon as each document is rendered. Render failures are counted, keeping only the last message,
 * and are logged once when the walk ends. When timing is requested, render and sink time are added
 * up separately.
 */
#include "tape/tape_render.h"

#include <optional>
#include <utility>

namespace tavrelo {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

void TapeRender::Take(rq& model, int index, const DocumentNumbers&) {
    const bool timed = options_.times != nullptr;
    // The start time is only read when timing is on.
    const Clock::time_point start = timed ? Clock::now() : Clock::time_point{};
    if (std::optional<std::string> error =
            RenderDocument(model, index, options_.selector, lines_)) {
        last_error_ = std::move(*error);
        ++failed_;
    }
    // The render time is taken before Hand, so the sink time covers only the sink's own work.
    if (timed) {
        const Clock::time_point rendered = Clock::now();
        options_.times->render += rendered - start;
        Hand();
        options_.times->sink += Clock::now() - rendered;
    } else {
        Hand();
    }
}

void TapeRender::Finish(rq& model) {
    // When no document was walked, a single no-documents line is handed on, and the error log is
    // skipped.
    if (model.cur() <= 0) {
        AddNoDocumentsLine(lines_);
        Hand();
        return;
    }
    if (failed_ > 0) LogRenderError(options_.error_log, last_error_);
}

void TapeRender::Hand() {
    // The sink never receives an empty vector.
    if (lines_.empty()) return;
    sink_.Take(lines_);
    lines_.clear();
}

void CollectedLines::Take(std::vector<std::string>& taken) {
    // An empty collection takes the vector's buffer whole instead of moving its strings one by
    // one.
    if (lines.empty()) {
        lines = std::move(taken);
        return;
    }
    lines.insert(lines.end(), std::make_move_iterator(taken.begin()),
                 std::make_move_iterator(taken.end()));
}

int RenderTape(const ResponseReader& reader, std::string_view xml, rq& model, control& state,
               const TapeRenderOptions& options, TapeLineSink& sink) {
    TapeRender render(options, sink);
    TapeWalkOptions walk;
    walk.keep_documents = options.keep_documents;
    walk.numbers = options.numbers;
    if (options.times != nullptr) walk.walk_time = &options.times->walk;
    WalkTape(reader, xml, model, state, walk, render);
    return render.failed();
}

}  // namespace tavrelo
