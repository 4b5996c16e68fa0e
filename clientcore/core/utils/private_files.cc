/*
 * Narrows the permissions of files and folders, mostly through open descriptors. tightenAt does
 * the walking and tighten the mode change; the database and tree functions both rely on them.
 */
#include "clientcore/core/utils/private_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace velmora::utils {

namespace {

// Takes group and other bits away; never widens.
void tighten(int fd, const struct stat& info, unsigned most) {
  // The mask drops the file-type bits. The AND can only clear bits: 0644 becomes 0600, while 0400
  // stays 0400 and needs no fchmod.
  const mode_t permissions = info.st_mode & 07777;
  const mode_t narrowed = permissions & static_cast<mode_t>(most);
  if (narrowed != permissions) (void)::fchmod(fd, narrowed);
}

void tightenAt(int parent, const char* name, int depth) {
  // O_NOFOLLOW|O_PATH would not allow fchmod; a link is recognised by fstatat first.
  struct stat info {};
  if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISREG(info.st_mode)) {
    // O_NONBLOCK keeps the open from waiting if the name has meanwhile become a FIFO.
    const int fd = ::openat(parent, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    tighten(fd, info, kPrivateFileMode);
    ::close(fd);
    return;
  }
  // The depth limit bounds the recursion, in which each level keeps a folder open. The root has
  // depth 0, and folders below depth 32 are left as they are.
  if (!S_ISDIR(info.st_mode) || depth > 32) return;
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  tighten(fd, info, kPrivateFolderMode);
  // On success the stream owns fd and closedir closes it; only on failure must fd be closed here.
  DIR* entries = ::fdopendir(fd);
  if (!entries) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view child = entry->d_name;
    if (child == "." || child == "..") continue;
    tightenAt(::dirfd(entries), entry->d_name, depth + 1);
  }
  ::closedir(entries);
}

void tightenFile(const std::string& path) { tightenAt(AT_FDCWD, path.c_str(), 0); }

}  // namespace

bool makePrivateFolder(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), static_cast<int>(kPrivateFolderMode)) != 0) return false;
  struct stat info {};
  // An existing folder passes the call above with its mode unchanged, so it is narrowed here, 0755
  // to 0700. lstat leaves a symbolic link alone.
  if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 077) != 0) {
    (void)::chmod(path.c_str(), info.st_mode & 07700);
  }
  return true;
}

void makePrivateDatabaseFile(const std::string& path) {
  // The mode applies only to a newly created file, so an existing one is narrowed through its
  // descriptor. Without O_TRUNC its contents stay.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
  if (fd >= 0) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) tighten(fd, info, kPrivateFileMode);
    ::close(fd);
  }
  for (const char* suffix : {"-journal", "-wal", "-shm"}) tightenFile(path + suffix);
}

void tightenPrivateTree(const std::string& root) { tightenAt(AT_FDCWD, root.c_str(), 0); }

}  // namespace velmora::utils
