/* slowfs: a FUSE passthrough that makes every call wait, as a network file system's server does.
 *
 *   slowfs SOURCE MOUNTPOINT [DELAY_US]
 *
 * Mounts SOURCE at MOUNTPOINT; every file system call made through the mount sleeps DELAY_US
 * microseconds (default 1000) before it is passed on. The calls are served by several threads,
 * so the waits of concurrent callers overlap, as on a server that answers many requests
 * together. Stays in the foreground until unmounted (fusermount -u MOUNTPOINT).
 *
 * gcc -O2 -Wall -o slowfs slowfs.c $(pkg-config --cflags --libs fuse)   (libfuse-dev)
 */
#define FUSE_USE_VERSION 26
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

/* Absolute path of SOURCE, resolved by main before fuse_main starts serving. The handlers only
   read it and delay_us, so the threads share both without a lock. */
static char root[PATH_MAX];
static long delay_us = 1000;

/* The wait every call makes, then the path below SOURCE. */
static const char *full(const char *path, char *buffer)
{
    /* Split in two because tv_nsec must stay below one second: 2500000 us becomes 2 s and
       500000000 ns. */
    struct timespec wait = {delay_us / 1000000, (delay_us % 1000000) * 1000};
    nanosleep(&wait, NULL);
    /* FUSE hands over paths that begin with '/', counted from the mount's top, so root and path
       join without a separator. */
    snprintf(buffer, PATH_MAX, "%s%s", root, path);
    return buffer;
}

/* For handlers that work on the open handle in fi->fh: they owe the same wait but need no path, so
   the one built here is thrown away. */
static void pause_only(void)
{
    char unused[PATH_MAX];
    full("", unused);
}

/* Declares two locals, so it fits once per function and not as the body of an if. The buffer lies
   on the handler's own stack, which keeps concurrent calls apart. */
#define FULL(path) char full_path[PATH_MAX]; const char *p = full(path, full_path)
/* Holds the return itself, so nothing after it runs. FUSE expects a negative errno: a missing file
   gives -ENOENT. */
#define CHECK(call) return (call) == -1 ? -errno : 0

/* lstat describes a symbolic link itself; stat would follow it, and the mount would show the
   target in the link's place. */
static int s_getattr(const char *path, struct stat *st) { FULL(path); CHECK(lstat(p, st)); }
static int s_fgetattr(const char *path, struct stat *st, struct fuse_file_info *fi)
{
    (void)path;
    pause_only();
    CHECK(fstat((int)fi->fh, st));
}
static int s_access(const char *path, int mode) { FULL(path); CHECK(access(p, mode)); }
static int s_readlink(const char *path, char *buf, size_t size)
{
    FULL(path);
    /* readlink adds no end mark, while FUSE expects a terminated string. One byte is held back for
       it, and a longer target is cut. */
    ssize_t n = readlink(p, buf, size - 1);
    if (n == -1)
        return -errno;
    buf[n] = '\0';
    return 0;
}

static int s_opendir(const char *path, struct fuse_file_info *fi)
{
    FULL(path);
    DIR *dir = opendir(p);
    if (!dir)
        return -errno;
    /* The DIR pointer travels in the handle's integer; s_readdir casts it back and s_releasedir
       closes it. */
    fi->fh = (uint64_t)(uintptr_t)dir;
    return 0;
}
static int s_readdir(const char *path, void *buf, fuse_fill_dir_t filler, off_t offset,
                     struct fuse_file_info *fi)
{
    (void)path;
    (void)offset;
    pause_only();
    DIR *dir = (DIR *)(uintptr_t)fi->fh;
    /* The offset is ignored and the filler is given 0, so each call lists the whole folder.
       Rewinding lets a second listing through the same handle start at the first entry again. */
    rewinddir(dir);
    for (struct dirent *e; (e = readdir(dir));) {
        /* DTTOIF moves the entry type to the file type bits of st_mode; permissions and sizes are
           not filled in here and come from s_getattr. */
        struct stat st = {.st_ino = e->d_ino, .st_mode = (mode_t)(DTTOIF(e->d_type))};
        if (filler(buf, e->d_name, &st, 0))
            break;
    }
    return 0;
}
static int s_releasedir(const char *path, struct fuse_file_info *fi)
{
    (void)path;
    pause_only();
    closedir((DIR *)(uintptr_t)fi->fh);
    return 0;
}

static int s_mkdir(const char *path, mode_t mode) { FULL(path); CHECK(mkdir(p, mode)); }
static int s_rmdir(const char *path) { FULL(path); CHECK(rmdir(p)); }
static int s_unlink(const char *path) { FULL(path); CHECK(unlink(p)); }
/* The link's text is stored as given, without root in front; only the place of the new link lies
   below SOURCE. */
static int s_symlink(const char *to, const char *from) { FULL(from); CHECK(symlink(to, p)); }
static int s_rename(const char *from, const char *to)
{
    char a[PATH_MAX], b[PATH_MAX];
    full(from, a);
    /* Joined by hand because full would sleep a second time for one call. */
    snprintf(b, PATH_MAX, "%s%s", root, to);
    CHECK(rename(a, b));
}
static int s_link(const char *from, const char *to)
{
    char a[PATH_MAX], b[PATH_MAX];
    full(from, a);
    snprintf(b, PATH_MAX, "%s%s", root, to);
    CHECK(link(a, b));
}
static int s_chmod(const char *path, mode_t mode) { FULL(path); CHECK(chmod(p, mode)); }
static int s_chown(const char *path, uid_t uid, gid_t gid) { FULL(path); CHECK(lchown(p, uid, gid)); }
static int s_truncate(const char *path, off_t size) { FULL(path); CHECK(truncate(p, size)); }
static int s_ftruncate(const char *path, off_t size, struct fuse_file_info *fi)
{
    (void)path;
    pause_only();
    CHECK(ftruncate((int)fi->fh, size));
}
static int s_utimens(const char *path, const struct timespec ts[2])
{
    FULL(path);
    CHECK(utimensat(AT_FDCWD, p, ts, AT_SYMLINK_NOFOLLOW));
}

static int s_open(const char *path, struct fuse_file_info *fi)
{
    FULL(path);
    int fd = open(p, fi->flags);
    if (fd == -1)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}
static int s_create(const char *path, mode_t mode, struct fuse_file_info *fi)
{
    FULL(path);
    int fd = open(p, fi->flags, mode);
    if (fd == -1)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}
static int s_read(const char *path, char *buf, size_t size, off_t offset, struct fuse_file_info *fi)
{
    (void)path;
    pause_only();
    /* pread takes its offset from the request and leaves the descriptor's position alone, so
       parallel reads of one open file do not disturb each other. */
    ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n == -1 ? -errno : (int)n;
}
static int s_write(const char *path, const char *buf, size_t size, off_t offset,
                   struct fuse_file_info *fi)
{
    (void)path;
    pause_only();
    ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    return n == -1 ? -errno : (int)n;
}
static int s_statfs(const char *path, struct statvfs *st) { FULL(path); CHECK(statvfs(p, st)); }
static int s_flush(const char *path, struct fuse_file_info *fi)
{
    (void)path;
    (void)fi;
    /* Writes have already gone to the file through pwrite, so only the server's wait is imitated. */
    pause_only();
    return 0;
}
static int s_release(const char *path, struct fuse_file_info *fi)
{
    (void)path;
    pause_only();
    close((int)fi->fh);
    return 0;
}
static int s_fsync(const char *path, int datasync, struct fuse_file_info *fi)
{
    (void)path;
    pause_only();
    CHECK(datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}
static int s_flock(const char *path, struct fuse_file_info *fi, int op)
{
    (void)path;
    pause_only();
    CHECK(flock((int)fi->fh, op));
}

/* flag_nullpath_ok allows libfuse to pass a null path to handlers that get an open handle, so
   those must work from fi->fh alone. */
static const struct fuse_operations ops = {
    .getattr = s_getattr,   .fgetattr = s_fgetattr, .access = s_access,   .readlink = s_readlink,
    .opendir = s_opendir,   .readdir = s_readdir,   .releasedir = s_releasedir,
    .mkdir = s_mkdir,       .rmdir = s_rmdir,       .unlink = s_unlink,   .symlink = s_symlink,
    .rename = s_rename,     .link = s_link,         .chmod = s_chmod,     .chown = s_chown,
    .truncate = s_truncate, .ftruncate = s_ftruncate, .utimens = s_utimens,
    .open = s_open,         .create = s_create,     .read = s_read,       .write = s_write,
    .statfs = s_statfs,     .flush = s_flush,       .release = s_release, .fsync = s_fsync,
    .flock = s_flock,       .flag_nullpath_ok = 1,
};

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: slowfs SOURCE MOUNTPOINT [DELAY_US]\n");
        return 2;
    }
    if (!realpath(argv[1], root)) {
        perror(argv[1]);
        return 1;
    }
    if (argc == 4)
        delay_us = strtol(argv[3], NULL, 10);
    /* The 5 passed below counts these without the NULL. "-f" keeps the program in the foreground,
       default_permissions leaves permission checks to the kernel, and without "-s" libfuse serves
       with several threads. */
    char *args[] = {argv[0], "-f", "-o", "default_permissions", argv[2], NULL};
    return fuse_main(5, args, &ops, NULL);
}
