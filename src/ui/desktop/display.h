// Whether the desktop's display answers, before any dialog is shown: a
// dialog program that cannot open its display ends as a Cancel does
// (zenity with status 1), so a stale DISPLAY (a launcher's, sudo's, cron's)
// would look like a player who cancelled.
#pragma once

#include <cstddef>

namespace zorep::desktop {

// A place where a display server listens.
struct DisplaySocket {
  enum class Kind { kNone, kLocal, kAbstract, kHost } kind;
  char path[256];  // kLocal, kAbstract: the socket's name; kHost: the host
  unsigned port;   // kHost
};

// The sockets of a Wayland display (WAYLAND_DISPLAY: a name in
// XDG_RUNTIME_DIR, or an absolute path) and of an X display (DISPLAY:
// "[host]:number[.screen]", the local socket /tmp/.X11-unix/X<number>, also
// as an abstract name, or TCP port 6000 + number on a host), in that order,
// into `sockets`; returns how many (at most 3).  Null or empty variables
// give none.
std::size_t DisplaySockets(const char* waylandDisplay, const char* runtimeFolder,
                           const char* display, DisplaySocket (&sockets)[3]);

// Connects to a socket, true when something listens there.
using SocketProbe = bool (*)(const DisplaySocket& socket);

// True when one of the display's sockets answers (`probe`: the system's
// connect, or a test's stand-in).
bool DisplayAnswers(const char* waylandDisplay, const char* runtimeFolder, const char* display,
                    SocketProbe probe);

}  // namespace zorep::desktop
