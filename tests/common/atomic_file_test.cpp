/*
 * Tests WriteFileAtomically, ReadFile and JoinLines inside a scratch folder made fresh for each
 * test. Each write is read back with ReadFile. Counting the folder's entries shows that replacing
 * a file leaves nothing beside it. A failed write must throw FileError and keep the old contents.
 */
#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/errors.h"

namespace tavrelo {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so concurrent runs never share a
        // folder; removing it first clears what an earlier crashed run left.
        dir_ = fs::temp_directory_path() /
               ("tavrelo-atomic-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // One test makes the folder read-only, so owner rights are restored first to let
        // remove_all delete its entries.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    std::size_t EntriesIn(const fs::path& p) {
        // Counts only the entries directly inside p, not those in subfolders.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(p), {}));
    }
    fs::path dir_;
};

TEST_F(AtomicFileTest, WritesAndReplaces) {
    const fs::path file = dir_ / "out.txt";
    WriteFileAtomically(file, "first");
    EXPECT_EQ(ReadFile(file), "first");
    // This seven-byte string holds an embedded NUL, so it passes only if the text is written and
    // read by length rather than as a C string.
    WriteFileAtomically(file, std::string("sec\0ond", 7));
    EXPECT_EQ(ReadFile(file), std::string("sec\0ond", 7));
    EXPECT_EQ(EntriesIn(dir_), 1u);  // no temporary file left behind
}

TEST_F(AtomicFileTest, FailureKeepsThePreviousFile) {
    if (::geteuid() == 0) {
        // root writes into read-only folders; make the rename fail instead: the target is a folder.
        const fs::path target = dir_ / "busy";
        fs::create_directories(target / "inside");
        EXPECT_THROW(WriteFileAtomically(target, "new"), FileError);
        EXPECT_TRUE(fs::is_directory(target / "inside"));
        // The only entry left is the busy folder itself, so the failed rename left no temporary
        // file behind.
        EXPECT_EQ(EntriesIn(dir_), 1u);
        return;
    }
    const fs::path file = dir_ / "out.txt";
    WriteFileAtomically(file, "old");
    // With read and exec only, no temporary file can be created in the folder, so the write throws
    // before out.txt is touched.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(WriteFileAtomically(file, "new"), FileError);
    EXPECT_EQ(ReadFile(file), "old");
}

TEST_F(AtomicFileTest, MissingFolderIsAnError) {
    EXPECT_THROW(WriteFileAtomically(dir_ / "no" / "such" / "file", "x"), FileError);
}

TEST_F(AtomicFileTest, ReadingAFolderOrAMissingFileIsAnError) {
    EXPECT_THROW(ReadFile(dir_), FileError);
    EXPECT_THROW(ReadFile(dir_ / "missing"), FileError);
}

TEST(JoinLines, TerminatesEveryLine) {
    // Every line gets the terminator, the last one included, so an empty middle line shows as two
    // terminators in a row and an empty list yields empty text.
    EXPECT_EQ(JoinLines({"a", "", "b"}, "\r\n"), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinLines({}, "\n"), "");
}

}  // namespace
}  // namespace tavrelo
