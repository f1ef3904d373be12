/*
 * Builds the archive behind the overview screenshot in a fresh folder. It generates 36000
 * documents, takes out four of them and stores the rest as one import. A copy of the 25000th with
 * one byte flipped before </MAC> is stored as a second import. ScreenshotPeriod spans March 2017.
 */
#include "overview_screenshot.h"

#include <string>
#include <vector>

#include "archive/tape_documents.h"
#include "platform/archive/open_archive.h"
#include "platform/archive/tape_reader.h"
#include "register/generator.h"

namespace tavrelo::screenshots {

std::string MakeScreenshotArchive(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto archive =
        archive::OpenArchive((folder / "archive.sqlite").string(), archive::OpenMode::kWrite);
    std::vector<std::string> documents = GenerateDocuments(36000, 16);
    // The copy is taken before the erase below, so it is the 25000th generated document.
    std::string other = documents[25000 - 1];
    other[other.rfind("</MAC>") - 1] ^= 1;
    // The erase runs from index 19999 up to 20003 exclusive: four documents, the 20000th to the
    // 20003rd.
    documents.erase(documents.begin() + (20000 - 1), documents.begin() + 20003);
    const auto store = [&archive](const std::vector<std::string>& texts, const char* source) {
        const std::string response = archive::ResponseText(texts);
        archive::Arrival arrival{"import", source, std::nullopt};
        archive->Store(arrival, archive::ReadTapeDocuments(response));
    };
    store(documents, "tavrelo-2017.xml");
    store({other}, "temp.xml");
    return archive->Registers().at(0).fn;
}

archive::Range ScreenshotPeriod() { return {20170301000000, 20170331235959}; }

}  // namespace tavrelo::screenshots
