#include "posix/fd_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace marrowen {

namespace {
// A descriptor left non-blocking by another program answers EAGAIN; wait until it is ready.
void wait_for(int fd, short events) {
  pollfd ready{fd, events, 0};
  // The result can be ignored: after an interrupted wait the caller's loop just tries again.
  poll(&ready, 1, -1);
}
}  // namespace

size_t FdByteSource::read(char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return 0;
    wait_for(fd_, POLLIN);
  }
}

FdByteSink::~FdByteSink() {
  if (owned_) close(fd_);
}

void FdByteSink::write(std::string_view bytes) {
  if (failure_) return;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_for(fd_, POLLOUT);
    } else {
      // A write of 0 bytes to a file means it can take no more.
      failure_ = std::strerror(n < 0 ? errno : ENOSPC);
      return;
    }
  }
}

}  // namespace marrowen
