// What the Linux desktop's front end asks of the system: whether a display
// server listens, and where this program's own file is.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "platform/platform.h"

namespace zorep::platform {
namespace {

// A display that takes longer than this to accept a connection does not
// answer for a player waiting for a dialog.
constexpr int kConnectMilliseconds = 3000;

// Connects `descriptor` to `address` within kConnectMilliseconds; closes it.
bool Connects(int descriptor, const sockaddr* address, socklen_t length) {
  if (descriptor < 0) {
    return false;
  }
  bool connected = connect(descriptor, address, length) == 0;
  if (!connected && errno == EINPROGRESS) {
    pollfd waiting = {descriptor, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    connected = poll(&waiting, 1, kConnectMilliseconds) == 1 &&
                getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  close(descriptor);
  return connected;
}

}  // namespace

bool LocalSocketAnswers(const char* path, bool abstractName) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::size_t length = std::strlen(path);
  const std::size_t offset = abstractName ? 1 : 0;  // an abstract name starts with a NUL
  if (length + offset >= sizeof address.sun_path) {
    return false;
  }
  std::memcpy(address.sun_path + offset, path, length);
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + length +
                                           (abstractName ? 0 : 1));
  return Connects(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0),
                  reinterpret_cast<const sockaddr*>(&address), size);
}

bool HostAnswers(const char* host, unsigned port) {
  char service[16];
  std::snprintf(service, sizeof service, "%u", port);
  addrinfo hints = {};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, service, &hints, &found) != 0) {
    return false;
  }
  bool answers = false;
  for (const addrinfo* each = found; each != nullptr && !answers; each = each->ai_next) {
    answers = Connects(socket(each->ai_family, each->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              each->ai_protocol),
                       each->ai_addr, each->ai_addrlen);
  }
  freeaddrinfo(found);
  return answers;
}

bool ReadOwnProgram(char* buffer, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  const ssize_t length = readlink("/proc/self/exe", buffer, capacity - 1);
  if (length <= 0 || static_cast<std::size_t>(length) >= capacity - 1) {
    buffer[0] = '\0';
    return false;
  }
  buffer[length] = '\0';
  return true;
}

}  // namespace zorep::platform
