/*
 * Holds a command's output until Commit. The first Write starts the output: an AtomicFileWriter
 * for a PATH, otherwise an unlinked temporary file, or memory when no temporary file can be made.
 * A write failure is kept and makes later writes do nothing. Commit reports that failure, or
 * commits the atomic file, or copies the held output to standard output in pieces of 1 MiB.
 */
#include "cli/pending_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/exit_status.h"
#include "cli/standard_streams.h"
#include "common/errors.h"

namespace tavrelo::cli {
namespace {

// A file of the temporary folder that no one else can open: it is gone once closed.
std::FILE* UnnamedTemporaryFile() {
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string name =
        std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/tavrelo-cli.XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return nullptr;
    ::unlink(name.c_str());
    std::FILE* file = ::fdopen(fd, "w+b");
    // The descriptor is closed here on fdopen failure, since no FILE owns it.
    if (file == nullptr) ::close(fd);
    return file;
}

}  // namespace

PendingOutput::~PendingOutput() {
    if (spool_ != nullptr) std::fclose(spool_);
}

void PendingOutput::Begin() {
    begun_ = true;
    if (path_) {
        file_ = std::make_unique<AtomicFileWriter>(*path_);
    } else {
        // Without a temporary folder the output is held in memory instead.
        spool_ = UnnamedTemporaryFile();
    }
}

void PendingOutput::Write(std::string_view bytes) {
    // After the first failure, every later write is dropped, so Commit reports that first failure.
    if (!failure_.empty()) return;
    try {
        if (!begun_) Begin();
        if (file_) {
            file_->Write(bytes);
        } else if (spool_ != nullptr) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), spool_) != bytes.size()) {
                throw FileError(std::string("Cannot keep the output in a temporary file: ") +
                                std::strerror(errno));
            }
        } else {
            held_.append(bytes);
        }
    } catch (const FileError& error) {
        failure_ = error.what();
        // The writer is dropped, so Commit finds the failure rather than a writer to commit.
        file_.reset();
    }
}

int PendingOutput::Commit(std::FILE* out, std::FILE* err) {
    // A command that wrote nothing still runs Begin here, so with a PATH there is a writer to
    // commit.
    if (!begun_) Write({});
    if (!failure_.empty()) {
        Print(err, "tavrelo-cli: " + failure_ + "\n");
        return kExitOutput;
    }
    if (file_) {
        try {
            file_->Commit();
        } catch (const FileError& error) {
            Print(err, std::string("tavrelo-cli: ") + error.what() + "\n");
            return kExitOutput;
        }
        return kExitOk;
    }
    // No spool means the bytes were held in memory.
    if (spool_ == nullptr) return WriteToStandardOutput(held_, out, err);
    // The spool was last written, so it must be flushed and rewound before it can be read from the
    // start.
    if (std::fflush(spool_) != 0 || std::fseek(spool_, 0, SEEK_SET) != 0) {
        Print(err, std::string("tavrelo-cli: cannot read back the output: ") +
                       std::strerror(errno) + "\n");
        return kExitOutput;
    }
    std::vector<char> buffer(1 << 20);
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), spool_)) > 0) {
        if (const int status = WriteToStandardOutput(std::string_view(buffer.data(), n), out, err);
            status != kExitOk) {
            return status;
        }
    }
    // fread returned 0; ferror tells a read failure apart from the end of the file.
    if (std::ferror(spool_)) {
        Print(err, "tavrelo-cli: cannot read back the output\n");
        return kExitOutput;
    }
    return kExitOk;
}

}  // namespace tavrelo::cli
