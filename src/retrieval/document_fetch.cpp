#include "retrieval/document_fetch.h"

#include "retrieval/block_reply.h"

namespace tavrelo {

bool DocumentFetcher::Fetch(int number, std::string& document) {
    document.clear();
    int empty_replies = 0;
    int block = 0;
    while (block < kBlockLimit) {
        const int result = exchange_.RequestDocumentBlock(BlockDataText(type_code_, number, block));
        bool failed = result < 1;
        std::string_view reply;
        if (!failed) {
            reply = exchange_.reply().Text();
            if (EndsDocument(reply)) break;
            // A reply of exactly 5 bytes carries nothing and does not move the block index;
            // a register that keeps sending it would be asked for the same block forever.
            if (reply.size() == 5 && ++empty_replies == kEmptyRepliesPerFailure) {
                empty_replies = 0;
                failed = true;
            }
        }
        if (failed) {
            if (++failed_exchanges_ >= kFailureLimit) return false;
            continue;
        }
        document += BlockPayload(reply);
        const int advance = BlockAdvance(static_cast<int>(reply.size()));
        if (advance != 0) empty_replies = 0;
        block += advance;
    }
    return true;
}

}  // namespace tavrelo
