/*
 * Appends each rendered document's lines after recording its starting row (the lines already held)
 * and its line count.
 */
#include "app/shown_tape.h"

#include <iterator>

namespace tavrelo {

void ShownTape::Take(std::vector<std::string>& taken) {
    documents.push_back({static_cast<int>(lines.size()), static_cast<int>(taken.size())});
    lines.insert(lines.end(), std::make_move_iterator(taken.begin()),
                 std::make_move_iterator(taken.end()));
}

}  // namespace tavrelo
