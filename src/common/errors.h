#pragma once
#include <stdexcept>
#include <string>

namespace melvo {

/// A text that is not a number where one is required (an unguarded conversion).
/// The message is the one the user sees in the handler's message box.
class EConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// A file that cannot be created, opened or written, or a number that cannot be read
/// from a text file.
class EInOutError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The system's reason for error number err ("No space left on device"), in English whatever
/// language the process runs in: melvo's messages are English, and a reason in another
/// language inside them would read as two programs talking.
std::string SystemErrorText(int err);

/// A picture that cannot be loaded or saved.
class EPictureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace melvo
