/*
 * Finds the sockets named by WAYLAND_DISPLAY and DISPLAY and asks a probe whether any of them
 * answers. DisplaySockets fills a three-entry array in order: the Wayland socket first, then
 * either the X local and abstract sockets or one TCP host. It returns how many entries it filled,
 * and entries past that count are left as they were. DisplayAnswers stops at the first socket the
 * probe accepts.
 */
#include "ui/desktop/display.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/text.h"

namespace zorep::desktop {
namespace {

// Sets the kind, clears the port and joins up to three pieces into the path. If the path
// overflows, the entry is marked kNone and false is returned, so the caller does not count it and
// the next call reuses the same slot.
bool SetPath(DisplaySocket& socket, DisplaySocket::Kind kind, std::string_view first,
             std::string_view second = {}, std::string_view third = {}) {
  socket.kind = kind;
  socket.port = 0;
  if (!TextBuilder(socket.path).Append(first).Append(second).Append(third).Fits()) {
    socket.kind = DisplaySocket::Kind::kNone;
    return false;
  }
  return true;
}

}  // namespace

std::size_t DisplaySockets(const char* waylandDisplay, const char* runtimeFolder,
                           const char* display, DisplaySocket (&sockets)[3]) {
  std::size_t count = 0;
  // An absolute WAYLAND_DISPLAY is the socket itself; a relative name needs the runtime folder,
  // and without one there is no Wayland socket.
  if (HasText(waylandDisplay)) {
    if (waylandDisplay[0] == '/') {
      count += SetPath(sockets[count], DisplaySocket::Kind::kLocal, waylandDisplay) ? 1 : 0;
    } else if (HasText(runtimeFolder)) {
      count +=
          SetPath(sockets[count], DisplaySocket::Kind::kLocal, runtimeFolder, "/", waylandDisplay)
              ? 1
              : 0;
    }
  }
  if (!HasText(display)) {
    return count;
  }
  // "[host]:number[.screen]"; the host may itself hold colons (IPv6), so
  // the number follows the last one.
  const char* const colon = std::strrchr(display, ':');
  // A DISPLAY with no digit right after its last colon gives no X socket, for example "host" or
  // "host:".
  if (colon == nullptr || colon[1] < '0' || colon[1] > '9') {
    return count;
  }
  unsigned number = 0;
  for (const char* digit = colon + 1; *digit >= '0' && *digit <= '9'; ++digit) {
    number = number * 10 + static_cast<unsigned>(*digit - '0');
    // 59535 + 6000 = 65535, the highest port, and checking inside the loop also keeps the number
    // from wrapping; ":10.0" stops at the '.', giving 10.
    if (number > 59535) {  // 6000 + number must be a port
      return count;
    }
  }
  const std::string_view host(display, static_cast<std::size_t>(colon - display));
  char digits[16];
  const std::string_view numberText(
      digits, static_cast<std::size_t>(std::snprintf(digits, sizeof digits, "%u", number)));
  // An empty host or "unix" means a local server, tried as a path and as an abstract name with the
  // same text; ":1" gives /tmp/.X11-unix/X1 twice, once for each kind.
  if (host.empty() || host == "unix") {
    count += SetPath(sockets[count], DisplaySocket::Kind::kLocal, "/tmp/.X11-unix/X", numberText)
                 ? 1
                 : 0;
    count += SetPath(sockets[count], DisplaySocket::Kind::kAbstract, "/tmp/.X11-unix/X", numberText)
                 ? 1
                 : 0;
    return count;
  }
  // Any other host is reached over TCP; "remote:2" gives port 6002.
  if (SetPath(sockets[count], DisplaySocket::Kind::kHost, host)) {
    sockets[count++].port = 6000 + number;
  }
  return count;
}

bool DisplayAnswers(const char* waylandDisplay, const char* runtimeFolder, const char* display,
                    SocketProbe probe) {
  DisplaySocket sockets[3];
  const std::size_t count = DisplaySockets(waylandDisplay, runtimeFolder, display, sockets);
  for (std::size_t i = 0; i < count; ++i) {
    if (probe(sockets[i])) {
      return true;
    }
  }
  return false;
}

}  // namespace zorep::desktop
