#pragma once

#include <string>
#include <string_view>

#include "model/document.h"
#include "model/exact_numbers.h"
#include "model/vocabulary.h"
#include "model/xml_node.h"

namespace tavrelo {

// Fills the document model from a parsed control-tape tree, one node at a time in document order.
// It keeps no state of its own: the element being filled lives in `control`, the counters in the
// model. The rules that the counters and the line map depend on:
//  - the current element code is never restored when an element ends;
//  - an element's counters advance when the next element node starts, wherever that is;
//  - MAC advances rq.cur() before anything else, so the MAC after document k lands under k + 1;
//  - the text of L, H, TS and MAC is stored before the element's attributes;
//  - a value of number form that is no number throws ConversionError, leaving the model filled
//    up to that value.
// Given ExactNumbers, the walk also records there the text of every attribute below the root
// under the address where it stores the value (document, element code, index within the kind).
class TreeWalk {
  public:
    TreeWalk(rq& model, control& state, ExactNumbers* numbers = nullptr)
        : model_(model), state_(state), numbers_(numbers) {}

    // The attributes of the root, then each of its children in turn. The root's name is not
    // examined and not entered, so its attributes are stored with the code the state holds.
    template <XmlNode Node>
    void ParseDocument(const Node& root) {
        ParseRootAttributes(root.AttributeNodes());
        ParseNodes(root.ChildNodes());
    }

    // The root's attributes. They belong to no document, so their texts are not recorded.
    template <class AttributeList>
    void ParseRootAttributes(AttributeList&& list) {
        StoreAttributes(list, false);
    }

    // One node of a child list, with everything below it. Feeding the root's children to this
    // one by one, after ParseRootAttributes, is the same as ParseDocument.
    template <XmlNode Node>
    void ParseNode(const Node& node) {
        auto&& name_holder = node.NodeName();
        const std::string_view name = name_holder;
        if (name == "MAC") model_.set_cur(model_.cur() + 1);
        if (name != "#text") EnterElement(name);
        if (node.IsTextElement()) {
            const int text_code = TextCode(state_.current());
            if (text_code >= 0) StoreValue(text_code, node.NodeValue());
        }
        ParseAttributes(node.AttributeNodes());
        if (node.HasChildNodes()) ParseNodes(node.ChildNodes());
    }

    template <class NodeList>
    void ParseNodes(NodeList&& list) {
        for (auto&& node : list) ParseNode(node);
    }

    template <class AttributeList>
    void ParseAttributes(AttributeList&& list) {
        StoreAttributes(list, numbers_ != nullptr);
    }

    // Stores one value into the model, chosen by the current element code and `code`.
    void StoreValue(int code, std::string value);

    // Advances the counters of the element being left (the current element code).
    void AdvanceCounters();

  private:
    template <class AttributeList>
    void StoreAttributes(AttributeList&& list, bool record) {
        int index = -1;
        for (auto&& attribute : list) {
            auto&& name_holder = attribute.NodeName();
            const std::string_view name = name_holder;
            std::string value = attribute.NodeValue();
            if (record) {
                if (index < 0) index = ElementIndex();
                numbers_->Set(model_.cur(), state_.current(), index, name, value);
            }
            StoreValue(state_.attr_code(name), std::move(value));
        }
    }

    // The attribute code under which an element's text is stored; -1 when it is not stored.
    static int TextCode(int elem);

    // Where the element being filled stands in its kind: the count of its kind so far; 0 for a
    // kind that is not counted and for the receipt's single E and VD.
    int ElementIndex();

    // The count of the kind of `elem` in document `d`; only the counted kinds (P to TX) have one.
    static int Count(dat& d, int elem);
    static void SetCount(dat& d, int elem, int count);
    static bool IsCounted(int elem) { return elem >= code_p && elem <= code_tx; }

    void EnterElement(std::string_view name) {
        AdvanceCounters();
        state_.enter(name);
    }

    dat& Doc() { return model_.dat_at(model_.cur()); }

    rq& model_;
    control& state_;
    ExactNumbers* numbers_;
};

}  // namespace tavrelo
