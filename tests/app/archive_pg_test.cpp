// Every retrieval of the request window kept in a PostgreSQL archive, as a chain of shops keeps
// it, and the archive window reading it back; against the throw-away cluster of the test run.
#include <gtest/gtest.h>

#include <string>

#include "app/archive_window.h"
#include "app/connected_desktop.h"
#include "common/atomic_file.h"
#include "platform/archive/open_archive.h"
#include "support/postgres_cluster.h"

namespace tavrelo {
namespace {

class PostgresAutoArchiveTest : public testing::RequestWindowFixture {};

TEST_F(PostgresAutoArchiveTest, RetrievalsAreKeptOnceAndListedInTheWindow) {
    std::string uri;
    try {
        uri = testing::SharedPostgresCluster().NewArchiveUri();
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    WriteFileAtomically(folder_.path() / "Tavrelo.ini",
                        "[Connection]\r\nIPAddres=127.0.0.1\r\n[Property]\r\nID=\r\n[Archive]\r\n"
                        "Path=" +
                            uri + "\r\n");
    StartConnected();
    EXPECT_EQ(desktop_->Form3().ArchiveTarget(), uri);
    RequestNumbers("8", "10");
    RequestNumbers("8", "12");
    EXPECT_TRUE(ui_.messages.empty());
    const auto registers = archive::OpenArchive(uri, archive::OpenMode::kRead)->Registers();
    ASSERT_EQ(registers.size(), 1u);
    EXPECT_EQ(registers[0].fn, "5555555555");
    EXPECT_EQ(registers[0].documents, 5);

    form().close();
    desktop_->Form3().N47->trigger();
    ArchiveWindow& window = *desktop_->Archive();
    ASSERT_EQ(window.RegisterList->topLevelItemCount(), 1);
    window.FirstEdit->setText(QStringLiteral("8"));
    window.LastEdit->setText(QStringLiteral("12"));
    window.ShowNumbersButton->click();
    EXPECT_EQ(JoinLines(window.Tape().ListBox->Items().lines(), "\r\n"),
              ReadFile(std::filesystem::path(TAVRELO_DATA_DIR) / "tape-8-12.all.txt"));
    EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
}  // namespace tavrelo
