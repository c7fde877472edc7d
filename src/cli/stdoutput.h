#pragma once
#include <string_view>

namespace melvo::cli {

/// melvo-fit's reports go to standard output, and a report that did not arrive is an error,
/// not a success: a full disk, /dev/full, a closed output or a reader that went away all end
/// the command with a one-line message naming standard output and exit status 1.

/// Makes the standard streams safe before anything is opened: a stream the caller closed
/// (`>&-`) gets /dev/null in its place, standard output read-only so that every write to it
/// still fails, instead of the first file the program opens taking its number and receiving
/// the report; SIGPIPE is ignored, so a reader that went away is a write error like any other.
void PrepareStandardStreams();

/// True when standard output was closed when the program started.
bool StandardOutputClosed();

/// Writes text whole to standard output, unbuffered; InputError "cannot write to standard
/// output: REASON" when any part of it cannot be written.
void WriteStandardOutput(std::string_view text);

/// Closes standard output after the last report, so that an error only the close reports
/// (a full disk on a file system that writes late) is not lost; InputError as above.
void FinishStandardOutput();

}  // namespace melvo::cli
