#include "tape/tape_render.h"

#include <optional>
#include <utility>

namespace tavrelo {
namespace {

using Clock = std::chrono::steady_clock;

class StreamingRender {
  public:
    StreamingRender(const TapeRenderOptions& options, TapeLineSink& sink)
        : options_(options), sink_(sink) {}

    // Renders the documents below `end` that are not rendered yet.
    void RenderBelow(rq& model, int end) {
        for (; next_ < end; ++next_) {
            const Clock::time_point start = Timed() ? Clock::now() : Clock::time_point{};
            if (std::optional<std::string> error =
                    RenderDocument(model, next_, options_.selector, lines_)) {
                last_error_ = std::move(*error);
                ++failed_;
            }
            if (!options_.keep_documents && next_ != 0) model.release_dat(next_);
            if (Timed()) {
                const Clock::time_point rendered = Clock::now();
                options_.times->render += rendered - start;
                Hand();
                options_.times->sink += Clock::now() - rendered;
            } else {
                Hand();
            }
        }
    }

    // After the walk: the documents it left last, or the line of a response without any.
    void Finish(rq& model) {
        if (model.cur() <= 0) {
            AddNoDocumentsLine(lines_);
            Hand();
            return;
        }
        RenderBelow(model, model.cur());
        if (failed_ > 0) LogRenderError(options_.error_log, last_error_);
    }

    int failed() const { return failed_; }

  private:
    bool Timed() const { return options_.times != nullptr; }

    void Hand() {
        if (lines_.empty()) return;
        sink_.Take(lines_);
        lines_.clear();
    }

    const TapeRenderOptions& options_;
    TapeLineSink& sink_;
    int next_ = 0;
    int failed_ = 0;
    std::string last_error_;
    std::vector<std::string> lines_;
};

}  // namespace

void CollectedLines::Take(std::vector<std::string>& taken) {
    if (lines.empty()) {
        lines = std::move(taken);
        return;
    }
    lines.insert(lines.end(), std::make_move_iterator(taken.begin()),
                 std::make_move_iterator(taken.end()));
}

int RenderTape(const ResponseReader& reader, std::string_view xml, rq& model, control& state,
               const TapeRenderOptions& options, TapeLineSink& sink) {
    StreamingRender render(options, sink);
    WalkHooks hooks;
    if (options.times != nullptr) hooks.walk_time = &options.times->walk;
    hooks.child_walked = [&render](rq& filling) { render.RenderBelow(filling, filling.cur()); };
    reader.Read(xml, model, state, hooks);
    render.Finish(model);
    return render.failed();
}

}  // namespace tavrelo
