#include "app/archive_store.h"

#include "app/ui_text.h"
#include "common/errors.h"
#include "common/numbers.h"
#include "platform/archive/tape_reader.h"

namespace tavrelo {

std::string ArchiveStoreFailureMessage(std::string_view reason) {
    return Cp("Не удалось сохранить документы в архив: ") + std::string(reason);
}

std::string ArchiveFailureReason(const std::exception& error) {
    if (dynamic_cast<const ConversionError*>(&error) != nullptr) return error.what();
    return Utf8ToCp1251(error.what());
}

std::string ArchiveReadFailureMessage(const std::exception& error) {
    return Cp("Не удалось прочитать архив: ") + ArchiveFailureReason(error);
}

std::vector<std::string> SummaryLines(const archive::StoreSummary& summary) {
    std::vector<std::string> lines;
    for (const auto& [fn, counts] : summary) {
        lines.push_back(Cp("ФН ") + fn + Cp(": новых ") + IntToText(counts.added) +
                        Cp(", уже в архиве ") + IntToText(counts.archived) + Cp(", конфликтов ") +
                        IntToText(counts.conflicts));
    }
    return lines;
}

std::optional<std::string> StoreRetrieval(const std::string& target,
                                          const archive::ArchiveOpenOptions& options,
                                          const std::string& source, std::string_view xml) {
    try {
        const std::vector<archive::IncomingDocument> documents = archive::ReadTapeDocuments(xml);
        if (documents.empty()) return std::nullopt;
        const std::unique_ptr<archive::Archive> archive =
            archive::OpenArchive(target, archive::OpenMode::kWrite, options);
        archive::Arrival arrival{"request", source, {}};
        archive::StoreSummary summary;
        archive::StoreDocuments(*archive, arrival, documents, summary);
        // The register that answered at this address, for the sync of the archive window,
        // which then goes on from its last document without first asking for one to learn it.
        if (summary.size() == 1) archive->NoteAddress(source, summary.begin()->first);
    } catch (const std::exception& error) {
        // Whatever stopped it, the retrieval itself stands: this is the one message about it.
        return ArchiveStoreFailureMessage(ArchiveFailureReason(error));
    }
    return std::nullopt;
}

}  // namespace tavrelo
