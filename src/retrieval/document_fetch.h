#pragma once

#include <string>

#include "link/exchange.h"

namespace tavrelo {

// Fetches documents one at a time, block by block with "B" requests from block 0 on, over one
// exchange. The failed exchanges are counted over all documents of one retrieval, as the request
// window counts them: the second ends it. Both the retrieval by numbers and the sync fetch their
// documents here.
class DocumentFetcher {
  public:
    // After this many replies in a row that carry an empty payload for the same block (the
    // register would otherwise be asked for that block forever), the exchange counts as failed.
    static constexpr int kEmptyRepliesPerFailure = 3;
    // Block requests of one document at most (block indices 0 to 32767).
    static constexpr int kBlockLimit = 32768;
    // The failed exchange that ends the retrieval.
    static constexpr int kFailureLimit = 2;

    DocumentFetcher(Exchange& exchange, int type_code)
        : exchange_(exchange), type_code_(type_code) {}

    // Fetches document `number` into `document` (cleared first): the payloads of its replies
    // joined, empty when the register's first reply ended it (it gives no such document). False
    // when an exchange failed for the second time in this retrieval; the text is then incomplete
    // and the retrieval must end. RangeError for a reply too short to cut.
    bool Fetch(int number, std::string& document);

  private:
    Exchange& exchange_;
    int type_code_;
    int failed_exchanges_ = 0;
};

}  // namespace tavrelo
