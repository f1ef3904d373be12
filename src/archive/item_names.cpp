#include "archive/item_names.h"

#include <algorithm>
#include <set>

#include "archive/archive_error.h"
#include "archive/sql_dialect.h"

namespace tavrelo::archive {

void ItemNameIds::Learn(std::vector<std::string> names) {
    std::erase_if(names, [&](const std::string& name) { return known_.contains(name); });
    if (names.empty()) return;
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    try {
        Transaction transaction(db_, TransactionMode::kWrite);
        for (const std::string& name : names) Id(name);
        transaction.Commit();
    } catch (...) {
        Discard();
        throw;
    }
    Commit();
}

std::string ItemNameIds::Ids(const std::vector<std::string>& names) {
    std::string ids;
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (!seen.insert(name).second) continue;
        ids += ' ' + std::to_string(Id(name));
    }
    return ids.empty() ? ids : ids + ' ';
}

std::int64_t ItemNameIds::Id(const std::string& name) {
    if (const auto known = known_.find(name); known != known_.end()) return known->second;
    if (const auto added = added_.find(name); added != added_.end()) return added->second;
    if (!insert_) {
        insert_ =
            db_.Prepare("INSERT INTO item_names (name) VALUES (?) ON CONFLICT (name) DO NOTHING");
        select_ = db_.Prepare("SELECT name_id FROM item_names WHERE name = ?");
    }
    insert_->Reset();
    insert_->BindText(1, name);
    insert_->Run();
    select_->Reset();
    select_->BindText(1, name);
    if (!select_->Step()) {
        throw ArchiveError(ArchiveFailure::kFailed, db_.Describe() + ": item name not recorded");
    }
    const std::int64_t id = select_->Int(0);
    select_->Run();
    added_.emplace(name, id);
    return id;
}

void ItemNameIds::Commit() {
    known_.merge(added_);
    added_.clear();
}

std::vector<std::int64_t> MatchingItemNames(Database& db, const std::string& pattern) {
    const auto rows =
        db.Prepare("SELECT name_id FROM item_names WHERE name LIKE ? ESCAPE '!' ORDER BY name_id");
    rows->BindText(1, pattern);
    std::vector<std::int64_t> ids;
    while (rows->Step()) ids.push_back(rows->Int(0));
    return ids;
}

std::string ItemIdsCondition(Database& db, const std::string& pattern, bool& binds_pattern) {
    // About where one test of each document's numbers against the names takes as long as as
    // many quick tests of its text.
    constexpr std::size_t kManyNames = 64;
    const std::vector<std::int64_t> ids = MatchingItemNames(db, pattern);
    binds_pattern = ids.size() > kManyNames;
    if (binds_pattern) {
        return AnyNumberIn(db.dialect(), "d.item_ids",
                           "SELECT name_id FROM item_names WHERE name LIKE ? ESCAPE '!'");
    }
    if (ids.empty()) return "1 = 0";
    std::string condition = "(";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        condition += (i == 0 ? "d.item_ids LIKE '% " : " OR d.item_ids LIKE '% ") +
                     std::to_string(ids[i]) + " %'";
    }
    return condition + ")";
}

}  // namespace tavrelo::archive
