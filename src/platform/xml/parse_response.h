#pragma once

#include <string_view>

#include "model/document.h"
#include "model/vocabulary.h"
#include "tape/response_reader.h"

namespace tavrelo {

// Parses one response of the register (the XML text of a retrieval) and walks its document
// element into `model`. It does not clear the model or the state: the request flow does that
// before each request. Throws ParseError when the text is rejected (the model is then left as it
// was) and ConversionError when a value is no number (the model is then filled up to it).
//
// The root's children are walked one at a time as they are read, so memory stays near the size
// of the model even for a tape of 100,000 documents. The walk fills a copy that replaces `model`
// at the end: references into `model` taken before the call do not survive it.
void ParseResponse(std::string_view xml_bytes, rq& model, control& state);

// The same, followed by `hooks`; the walk fills a copy of `model`, which the hooks are given.
void ParseResponse(std::string_view xml_bytes, rq& model, control& state, const WalkHooks& hooks);

// ParseResponse behind the core's reader interface.
class XmlResponseReader final : public ResponseReader {
  public:
    void Read(std::string_view xml, rq& model, control& state,
              const WalkHooks& hooks) const override {
        ParseResponse(xml, model, state, hooks);
    }
};

}  // namespace tavrelo
