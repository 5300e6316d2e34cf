#pragma once

namespace pexmoor {

// Opens each of standard input, output and error that is closed on the null
// device, before anything else is opened: a file the program opens later can
// then never take the place of a standard stream and receive its text.
void keepStandardStreamsOpen();

}  // namespace pexmoor
