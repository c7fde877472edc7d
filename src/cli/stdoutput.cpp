/*
 * Guards the standard descriptors at startup, then sends reports straight to descriptor 1 and
 * turns failures into InputError. PrepareStandardStreams must run first, since the flag it sets
 * makes later writes fail as closed.
 */
#include "cli/stdoutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "cli/fitcommand.h"
#include "common/errors.h"

namespace melvo::cli {

namespace {

bool outputClosed = false;
bool written = false;

[[noreturn]] void Fail(int err) {
    throw InputError("cannot write to standard output: " +
                     std::string(err == EBADF ? "it is closed" : SystemErrorText(err)));
}

}  // namespace

void PrepareStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) outputClosed = true;
        // Read-only for standard output: the placeholder takes the number, writes still fail.
        const int flags = fd == STDERR_FILENO ? O_WRONLY : O_RDONLY;
        const int opened = open("/dev/null", flags);
        // open takes the lowest free number, normally fd itself; otherwise the placeholder is
        // moved there.
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
}

bool StandardOutputClosed() {
    return outputClosed;
}

void WriteStandardOutput(std::string_view text) {
    if (outputClosed) Fail(EBADF);
    written = true;
    while (!text.empty()) {
        const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        // After a short write the rest goes round again: 4 of 10 bytes taken leaves 6.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void FinishStandardOutput() {
    // With nothing written the descriptor stays open; clearing the flag makes a second call do
    // nothing.
    if (!written || outputClosed) return;
    written = false;
    if (close(STDOUT_FILENO) != 0 && errno != EINTR) Fail(errno);
}

}  // namespace melvo::cli
