#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include "platform/standard_streams.h"

namespace pexmoor {

int keepStandardStreamsOpen()
{
    int closed = 0;
    // A stream without a handle (a program started detached) gets the null
    // device, so that its descriptor is never handed to an output file.
    for (int fd = 0; fd <= 2; ++fd) {
        const intptr_t handle = _get_osfhandle(fd);
        if (handle != -1 && handle != -2) continue;
        closed |= 1 << fd;
        const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened >= 0 && opened != fd) {
            _dup2(opened, fd);
            _close(opened);
        }
    }
    return closed;
}

}  // namespace pexmoor
