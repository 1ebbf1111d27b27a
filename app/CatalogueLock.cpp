// app/CatalogueLock.cpp
#include "app/CatalogueLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/DmZorvet.h"
#include "platform/rtl/Paths.h"

TCatalogueLock::~TCatalogueLock() {
  Release();
}

bool TCatalogueLock::Acquire(const String& folder) {
  Release();
  error_.clear();
  read_only_ = false;
  const String file = IncludeTrailingPathDelimiter(folder) + CatalogueFileName + ".lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int error = errno;
    if ((error == EROFS || error == EACCES || error == EPERM) && FolderReadOnly(folder))
      return true;
    error_ = "The lock file \"" + file + "\" cannot be opened: " + std::strerror(error);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    error_ = error == EWOULDBLOCK
                 ? String(AlreadyRunningText)
                 : "The lock file \"" + file + "\" cannot be locked: " + std::strerror(error);
    return false;
  }
  fd_ = fd;
  // A lock file left by an earlier start opens in a folder that has become
  // read-only since; no save could go there either.
  FolderReadOnly(folder);
  return true;
}

bool TCatalogueLock::FolderReadOnly(const String& folder) {
  if (::access(folder.c_str(), W_OK) == 0 || (errno != EROFS && errno != EACCES)) return false;
  read_only_ = true;
  error_ = "The catalogue's folder \"" + folder + "\" cannot be written (" + std::strerror(errno) +
           "): Zorvet shows the catalogue, but changes to it cannot be saved.";
  return true;
}

void TCatalogueLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor of the open file drops the lock
  fd_ = -1;
}
