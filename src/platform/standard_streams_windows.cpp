#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include "platform/standard_streams.h"

namespace pexmoor {

void keepStandardStreamsOpen()
{
    // A stream without a handle (a program started detached) gets the null
    // device, so that its descriptor is never handed to an output file.
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) != -1) continue;
        const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened >= 0 && opened != fd) {
            _dup2(opened, fd);
            _close(opened);
        }
    }
}

}  // namespace pexmoor
