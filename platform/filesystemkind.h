// What kind of file system a folder lies on, where it changes how a run should go about it.
#pragma once

namespace zelvoni::platform {

// Whether the file open at `fd` lies on a file system whose every call waits on something far
// away: a network file system (NFS, SMB/CIFS, 9p, Ceph, AFS, ...) or a FUSE file system (sshfs,
// rclone and the like). False when it cannot be told.
bool onRemoteFileSystem(int fd);

} // namespace zelvoni::platform
