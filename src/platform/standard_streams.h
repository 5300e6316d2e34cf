#pragma once

namespace pexmoor {

// Opens each of standard input, output and error that is closed on the null
// device, before anything else is opened: a file the program opens later can
// then never take the place of a standard stream and receive its text.
// Returns the streams found closed, bit 1 << fd for each (0 input, 1 output,
// 2 error).
int keepStandardStreamsOpen();

}  // namespace pexmoor
