#pragma once

namespace melvo {

/// Numbers in melvo's files, fields and reports are read and written with a '.' decimal
/// point, whatever language the user runs in. Qt's application object sets the C library's
/// locale from the environment when it is made (Qt's own widgets keep following it), which
/// would turn "136.1800" into a bad number and 80.000 into "80,000" in a comma-decimal
/// language. Each program that makes one puts the numeric category back to "C" right after
/// it, before any other thread starts.
void KeepPointDecimals();

}  // namespace melvo
