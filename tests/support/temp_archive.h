#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/tape_documents.h"
#include "platform/archive/open_archive.h"
#include "platform/archive/tape_reader.h"
#include "support/temp_path.h"

namespace tavrelo::testing {

// An SQLite archive in a folder of its own under the temporary folder, removed with it. Link
// tavrelo_platform_archive.
class TempArchive {
  public:
    explicit TempArchive(const std::string& name) : folder_(UniqueTempPath(name)) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        archive_ =
            archive::OpenArchive((folder_ / "archive.sqlite").string(), archive::OpenMode::kWrite);
    }
    ~TempArchive() {
        archive_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TempArchive(const TempArchive&) = delete;
    TempArchive& operator=(const TempArchive&) = delete;

    archive::Archive& get() { return *archive_; }

    // Imports `documents` (each a DAT and its MAC, CP1251) as `tavrelo-cli import` would a file
    // holding them; the outcomes in their order.
    std::vector<archive::StoreOutcome> Import(const std::vector<std::string>& documents,
                                              const std::string& source = "generated.xml") {
        const std::string response = archive::ResponseText(documents);
        const std::vector<archive::IncomingDocument> incoming =
            archive::ReadTapeDocuments(response);
        archive::Arrival arrival{"import", source, std::nullopt};
        return archive_->Store(arrival, incoming);
    }

  private:
    std::filesystem::path folder_;
    std::unique_ptr<archive::Archive> archive_;
};

}  // namespace tavrelo::testing
