#pragma once

#include <string>
#include <vector>

#include "app/line_list.h"
#include "tape/tape_render.h"

namespace tavrelo {

// The tape text for a display: the lines, and the rows of each document among them, as the
// rendering hands them over one document at a time.
class ShownTape final : public TapeLineSink {
  public:
    void Take(std::vector<std::string>& lines) override;

    std::vector<std::string> lines;
    std::vector<DocumentRows> documents;
};

}  // namespace tavrelo
