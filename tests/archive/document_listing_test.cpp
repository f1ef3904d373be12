#include "archive/document_listing.h"

#include <gtest/gtest.h>

#include "common/cp1251.h"

namespace tavrelo::archive {
namespace {

ArchivedDocument Receipt(std::optional<std::int64_t> type, bool cancelled = false) {
    ArchivedDocument document;
    document.kind = DocumentKind::kReceipt;
    document.receipt_type = type;
    document.cancelled = cancelled;
    return document;
}

TEST(DocumentListing, KindsAsTheRequestWindowNamesThem) {
    ArchivedDocument z;
    z.kind = DocumentKind::kZReport;
    const struct {
        ArchivedDocument document;
        const char* kind;
    } cases[] = {
        {z, "Z-отчет"},
        {Receipt(0), "Чек"},
        {Receipt(1), "Чек возврата"},
        {Receipt(2), "Внес./Изъят."},
        {Receipt(0, true), "Чек (аннулирован)"},
        {Receipt(7), "Чек (тип 7)"},
        {Receipt(std::nullopt), "Чек (тип ?)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp1251ToUtf8(ListedKind(c.document)), c.kind);
}

TEST(DocumentListing, TimeNumberAndTotal) {
    EXPECT_EQ(ListedTime(20170301093005), "01.03.2017 09:30:05");
    EXPECT_EQ(ListedTime(2017030109300), "2017030109300");
    EXPECT_EQ(ListedTime(std::nullopt), "-");
    ArchivedDocument document = Receipt(0);
    EXPECT_EQ(ListedNumber(document), "-");
    EXPECT_EQ(ListedTotal(document), "-");
    document.number = 138;
    document.total = 12850;
    EXPECT_EQ(ListedNumber(document), "138");
    EXPECT_EQ(ListedTotal(document), "128.50");
    document.total = -5;
    EXPECT_EQ(ListedTotal(document), "-0.05");
}

}  // namespace
}  // namespace tavrelo::archive
