#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/database.h"
#include "platform/pg/pg_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/postgres_cluster.h"

namespace tavrelo::testing {

// What the tests that run each case on both archive stores share.
enum class ArchiveStore { kSqlite, kPostgres };

// The parameter's name in the test names: "SQLite", "PostgreSQL".
inline std::string ArchiveStoreName(const ::testing::TestParamInfo<ArchiveStore>& param) {
    return param.param == ArchiveStore::kSqlite ? "SQLite" : "PostgreSQL";
}

// A new empty folder for the running test, named after `prefix`, the process and the test (the
// tests of one binary run in parallel processes).
inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (prefix + "_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A new archive's target: the SQLite file `name` in `folder` (not created yet), or a schema of
// its own in the test process's PostgreSQL cluster. Throws when the cluster cannot start.
inline std::string NewArchiveTarget(ArchiveStore store, const std::filesystem::path& folder,
                                    const std::string& name = "archive.sqlite") {
    if (store == ArchiveStore::kSqlite) return (folder / name).string();
    return SharedPostgresCluster().NewArchiveUri();
}

// The fixture of the tests run on both stores: a fresh folder named after `prefix`, removed at
// the end, and a new archive's target in it (the test fails where the cluster cannot start).
class ArchiveTargetTest : public ::testing::TestWithParam<ArchiveStore> {
  protected:
    explicit ArchiveTargetTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        folder_ = FreshTestFolder(prefix_);
        try {
            target_ = NewArchiveTarget(GetParam(), folder_);
        } catch (const std::exception& error) {
            FAIL() << error.what();
        }
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
    std::string target_;

  private:
    std::string prefix_;
};

// A connection to the store below the archive, as another program would have it.
inline std::unique_ptr<archive::Database> RawStore(ArchiveStore store, const std::string& target) {
    if (store == ArchiveStore::kSqlite) return archive::OpenSqliteDatabase(target, {});
    return archive::ConnectPostgresDatabase(target, {});
}

// The rows of a table of the archive.
inline std::int64_t CountRows(ArchiveStore store, const std::string& target,
                              const std::string& table) {
    const auto db = RawStore(store, target);
    const auto row = db->Prepare("SELECT COUNT(*) FROM " + table);
    row->Step();
    return row->Int(0);
}

// A program run with read access only to an archive: an SQLite file of another user (the user
// nobody when the tests run as root; otherwise the file and its folder write-protected, given
// back when this ends), a PostgreSQL role that may only select.
class ReadOnlyArchive {
  public:
    ReadOnlyArchive(ArchiveStore store, const std::string& target,
                    const std::filesystem::path& folder, const std::string& program)
        : program_(program), target_(target), folder_(folder) {
        namespace fs = std::filesystem;
        if (store == ArchiveStore::kPostgres) {
            target_ = SharedPostgresCluster().ReaderUri(target);
        } else if (::geteuid() == 0) {
            program_ = "runuser";
            prefix_ = {"-u", "nobody", "--", program};
        } else {
            fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            protected_ = true;
        }
    }
    ~ReadOnlyArchive() {
        if (protected_) std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    }
    ReadOnlyArchive(const ReadOnlyArchive&) = delete;
    ReadOnlyArchive& operator=(const ReadOnlyArchive&) = delete;

    // What to run: the program, and its arguments after these.
    const std::string& program() const { return program_; }
    std::vector<std::string> Arguments(const std::vector<std::string>& args) const {
        std::vector<std::string> all = prefix_;
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    // The archive as the reader names it.
    const std::string& target() const { return target_; }

  private:
    std::string program_;
    std::vector<std::string> prefix_;
    std::string target_;
    std::filesystem::path folder_;
    bool protected_ = false;
};

}  // namespace tavrelo::testing
