#include "archive/case_fold.h"

#include <gtest/gtest.h>

#include "common/cp1251.h"

namespace tavrelo::archive {
namespace {

TEST(FoldCase, LowersLatinAndEveryCyrillicCapitalOfWindows1251) {
    const struct {
        const char* upper;
        const char* lower;
    } cases[] = {
        {"MILK 2,5% 900G", "milk 2,5% 900g"},
        {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "абвгдежзийклмнопрстуфхцчшщъыьэюя"},
        {"ЁЄІЇҐЎЈЅЂЃЉЊЌЋЏ", "ёєіїґўјѕђѓљњќћџ"},
        {"Сік ЯБЛУЧНИЙ", "сік яблучний"},
        {"№ 5 «€»", "№ 5 «€»"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1251ToUtf8(FoldCase(Utf8ToCp1251(c.upper))), c.lower) << c.upper;
        EXPECT_EQ(Cp1251ToUtf8(FoldCase(Utf8ToCp1251(c.lower))), c.lower) << c.lower;
    }
}

// Folding twice changes nothing, and no two different small letters meet.
TEST(FoldCase, IsStableAndKeepsSmallLettersApart) {
    int images[256] = {};
    for (int byte = 0; byte < 256; ++byte) {
        const std::string once = FoldCase(std::string(1, static_cast<char>(byte)));
        EXPECT_EQ(FoldCase(once), once) << byte;
        ++images[static_cast<unsigned char>(once[0])];
    }
    for (int byte = 0; byte < 256; ++byte) EXPECT_LE(images[byte], 2) << byte;
}

}  // namespace
}  // namespace tavrelo::archive
