#include "archive/archive_target.h"

#include <gtest/gtest.h>

namespace tavrelo::archive {
namespace {

TEST(ArchiveTarget, AUriNamesPostgresqlAnythingElseAnSqliteFile) {
    EXPECT_TRUE(IsPostgresTarget("postgresql://shop@db/archive"));
    EXPECT_TRUE(IsPostgresTarget("postgres:///archive?host=/run/postgresql"));
    EXPECT_FALSE(IsPostgresTarget("archive.sqlite"));
    EXPECT_FALSE(IsPostgresTarget("postgresql:archive"));
    EXPECT_FALSE(IsPostgresTarget("/srv/postgresql://x"));
}

// Messages name the archive, never its password.
TEST(ArchiveTarget, MessagesShowAUriWithoutItsPassword) {
    const struct {
        const char* target;
        const char* shown;
    } cases[] = {
        {"postgresql://shop:s3cr@t@db.shop:5432/archive",
         "postgresql://shop:***@db.shop:5432/archive"},
        {"postgres://shop@db/archive?password=s3cret&sslmode=require",
         "postgres://shop@db/archive?password=***&sslmode=require"},
        {"postgresql:///archive?host=/tmp&user=a&password=x",
         "postgresql:///archive?host=/tmp&user=a&password=***"},
        {"postgresql://db/archive?application_name=x@y",
         "postgresql://db/archive?application_name=x@y"},
        {"/srv/shop:1@archive.sqlite", "/srv/shop:1@archive.sqlite"},
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayTarget(c.target), c.shown);
}

}  // namespace
}  // namespace tavrelo::archive
