#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/database.h"

namespace tavrelo::archive {

// The item names of the archive's documents, each kept once in the table item_names (in lower
// case, UTF-8) under a number; a document holds the numbers of its names in its column item_ids
// as " 3 17 5 ", each between blanks. A name that recurs on a million receipts is then stored
// once, and a search by a word reads a few bytes per document: the word's names first, then the
// documents that hold one of their numbers (ItemIdsCondition).
class ItemNameIds {
  public:
    explicit ItemNameIds(Database& db) : db_(db) {}

    // Adds the names among `names` that the table lacks, in a write transaction of their own
    // before the caller's: in the order of the names, so that two programs that store documents
    // at once never wait for each other's new names in a circle. A name kept without documents,
    // when the caller's transaction fails afterwards, is harmless.
    void Learn(std::vector<std::string> names);

    // The item_ids text of `names` (folded, UTF-8), each name once. A name not yet known is added
    // to the table inside the caller's write transaction.
    std::string Ids(const std::vector<std::string>& names);

    // After the caller's transaction: the names added in it stay known, or are forgotten when it
    // was rolled back.
    void Commit();
    void Discard() { added_.clear(); }

  private:
    std::int64_t Id(const std::string& name);

    Database& db_;
    std::unique_ptr<Statement> insert_;
    std::unique_ptr<Statement> select_;
    std::map<std::string, std::int64_t> known_;  // of committed rows
    std::map<std::string, std::int64_t> added_;  // in the open transaction
};

// The numbers of the names that hold `pattern` (a LIKE pattern with "!" as its escape).
std::vector<std::int64_t> MatchingItemNames(Database& db, const std::string& pattern);

// The SQL condition on d.item_ids of a search for the names that hold `pattern`. For the few names
// a word usually finds, one quick test of the short text for each of their numbers, written into
// the condition (the store's own numbers); never true without names. For many names (a short
// word in a shop of thousands of articles), where those tests would add up, a test of each
// number of the document against the names, whose query then takes `pattern` as its one
// parameter (`binds_pattern`).
std::string ItemIdsCondition(Database& db, const std::string& pattern, bool& binds_pattern);

}  // namespace tavrelo::archive
