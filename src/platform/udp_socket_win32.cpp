// UDP sockets with Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/udp_socket.h"

namespace {

// Wraps one non-blocking Winsock UDP socket and turns text into peer addresses and back.
// resolve_address, listen and open_for go through winsock_ready before their first network call;
// send, receive, wait and local_port need the handle that listen or open_for sets. On the
// dual-stack socket of listen, send rewrites IPv4 targets with mapped_v6 and receive undoes the
// mapping with unmapped, so callers see an IPv4 peer in its plain form on either kind of socket.
const sockaddr* as_sockaddr(const NetAddress& a) { return reinterpret_cast<const sockaddr*>(a.bytes); }

// The same peer written as an IPv4-mapped IPv6 address (for a dual-stack socket).
NetAddress mapped_v6(const NetAddress& v4) {
  NetAddress out;
  const auto* in = reinterpret_cast<const sockaddr_in*>(v4.bytes);
  sockaddr_in6 six{};
  six.sin6_family = AF_INET6;
  // Copied without conversion, since both structures hold the port in network byte order.
  six.sin6_port = in->sin_port;
  six.sin6_addr.s6_addr[10] = 0xFF;
  six.sin6_addr.s6_addr[11] = 0xFF;
  std::memcpy(&six.sin6_addr.s6_addr[12], &in->sin_addr, 4);
  std::memcpy(out.bytes, &six, sizeof six);
  out.size = sizeof six;
  return out;
}

// An IPv4-mapped IPv6 address as the plain IPv4 one, so one peer has one form.
NetAddress unmapped(const NetAddress& a) {
  // Plain IPv4 and genuine IPv6 addresses come back unchanged, so receive can pass every source
  // through here.
  if (a.size != sizeof(sockaddr_in6)) return a;
  const auto* six = reinterpret_cast<const sockaddr_in6*>(a.bytes);
  if (six->sin6_family != AF_INET6 || !IN6_IS_ADDR_V4MAPPED(&six->sin6_addr)) return a;
  // Zeroed so that the unused tail of sockaddr_in is the same each time; operator== compares those
  // bytes too.
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = six->sin6_port;
  std::memcpy(&in.sin_addr, &six->sin6_addr.s6_addr[12], 4);
  NetAddress out;
  std::memcpy(out.bytes, &in, sizeof in);
  out.size = sizeof in;
  return out;
}

using Fd = SOCKET;

// Without this, receive would block on an empty socket instead of returning -1.
bool set_non_blocking(Fd fd) {
  u_long on = 1;
  return ioctlsocket(fd, FIONBIO, &on) == 0;
}

// Reads the thread's last Winsock error, so it has to run before a later call such as closesocket
// can change it.
std::string system_reason() { return "Winsock error " + std::to_string(WSAGetLastError()); }

// Winsock is started once for the process, on first use, and left to the process's end.
bool winsock_ready() {
  // The static is initialized once even when several threads arrive together. A failed start is
  // remembered as well and not tried again.
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

}  // namespace

bool NetAddress::operator==(const NetAddress& other) const {
  // Compares the raw structure, port included, so an IPv4 peer and its mapped IPv6 form count as
  // different until unmapped has been applied.
  return size == other.size && std::memcmp(bytes, other.bytes, size) == 0;
}

std::string NetAddress::text() const {
  char host[INET6_ADDRSTRLEN] = "?";
  const sockaddr* sa = as_sockaddr(*this);
  // Size and family must both agree before the bytes are read as that structure; an empty address
  // falls through to "(no address)".
  if (size == sizeof(sockaddr_in) && sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(bytes);
    inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
  }
  if (size == sizeof(sockaddr_in6) && sa->sa_family == AF_INET6) {
    const auto* six = reinterpret_cast<const sockaddr_in6*>(bytes);
    inet_ntop(AF_INET6, &six->sin6_addr, host, sizeof host);
    return "[" + std::string(host) + "]:" + std::to_string(ntohs(six->sin6_port));
  }
  return "(no address)";
}

bool resolve_address(const std::string& host_port, NetAddress& out, std::string& error) {
  std::string host;
  std::string port_text;
  // The text is checked before Winsock is started, so a malformed address fails without any
  // network call, with out left as it was.
  if (!split_host_port(host_port, host, port_text, error)) return false;
  if (!winsock_ready()) {
    error = "the network is not available (Winsock did not start)";
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  // AF_UNSPEC lets both IPv4 and IPv6 results come back; the first in the list is used and the
  // others are ignored.
  const int rc = getaddrinfo(host.c_str(), port_text.c_str(), &hints, &found);
  if (rc != 0 || found == nullptr) {
    error = "cannot find the address of \"" + host + "\": " + gai_strerror(rc);
    return false;
  }
  // Starts from size 0, so an address too long for bytes is left invalid and caught by the valid()
  // check below.
  out = NetAddress{};
  if (found->ai_addrlen <= sizeof out.bytes) {
    std::memcpy(out.bytes, found->ai_addr, found->ai_addrlen);
    out.size = static_cast<uint32_t>(found->ai_addrlen);
  }
  freeaddrinfo(found);
  if (!out.valid()) {
    error = "cannot use the address of \"" + host + "\"";
    return false;
  }
  return true;
}

UdpSocket::~UdpSocket() { close(); }

void UdpSocket::close() {
  // Clearing the handle afterwards makes a repeated close harmless, such as the destructor's after
  // an explicit one.
  if (handle_ != kNoSocket) closesocket(static_cast<Fd>(handle_));
  handle_ = kNoSocket;
  v4_mapped_ = false;
}

bool UdpSocket::listen(uint16_t port, std::string& error) {
  // Drops any earlier socket first, so a failed listen leaves the object closed and v4_mapped_
  // false.
  close();
  if (!winsock_ready()) {
    error = "the network is not available (Winsock did not start)";
    return false;
  }
  Fd fd = socket(AF_INET6, SOCK_DGRAM, 0);
  if (fd != INVALID_SOCKET) {
    const DWORD off = 0;
    // Winsock's IPv6 sockets take only IPv6 by default, and the option has to be changed before
    // bind.
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off), sizeof off);
    sockaddr_in6 six{};
    six.sin6_family = AF_INET6;
    six.sin6_port = htons(port);
    six.sin6_addr = in6addr_any;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&six), sizeof six) == 0 && set_non_blocking(fd)) {
      handle_ = static_cast<intptr_t>(fd);
      v4_mapped_ = true;
      return true;
    }
    // Any failure on the IPv6 side, a taken port included, leads to the IPv4 attempt, and only
    // that attempt's error is reported.
    closesocket(fd);
  }
  fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd == INVALID_SOCKET) {
    error = "cannot open a network socket: " + system_reason();
    return false;
  }
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(port);
  in.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0 || !set_non_blocking(fd)) {
    // The reason is read before closesocket, which could replace the error code.
    error = "cannot use UDP port " + std::to_string(port) + ": " + system_reason();
    closesocket(fd);
    return false;
  }
  handle_ = static_cast<intptr_t>(fd);
  return true;
}

bool UdpSocket::open_for(const NetAddress& peer, std::string& error) {
  close();
  if (!winsock_ready()) {
    error = "the network is not available (Winsock did not start)";
    return false;
  }
  // The family follows the peer, so an IPv4 peer gets a plain IPv4 socket and v4_mapped_ stays
  // false. No bind happens here: Winsock assigns the port at the first sendto, and until then
  // local_port returns 0.
  const int family = as_sockaddr(peer)->sa_family;
  const Fd fd = socket(family, SOCK_DGRAM, 0);
  if (fd == INVALID_SOCKET || !set_non_blocking(fd)) {
    error = "cannot open a network socket: " + system_reason();
    if (fd != INVALID_SOCKET) closesocket(fd);
    return false;
  }
  handle_ = static_cast<intptr_t>(fd);
  return true;
}

uint16_t UdpSocket::local_port() const {
  sockaddr_storage local{};
  int size = sizeof local;
  if (handle_ == kNoSocket || getsockname(static_cast<Fd>(handle_), reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    return 0;
  }
  if (local.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
}

bool UdpSocket::send(const uint8_t* data, std::size_t size, const NetAddress& to) {
  if (handle_ == kNoSocket || !to.valid()) return false;
  // An IPv6 socket cannot send to a sockaddr_in, so on the dual-stack socket an IPv4 target is
  // rewritten first; other targets go out as given.
  const NetAddress target = v4_mapped_ && as_sockaddr(to)->sa_family == AF_INET ? mapped_v6(to) : to;
  const int sent = sendto(static_cast<Fd>(handle_), reinterpret_cast<const char*>(data), static_cast<int>(size), 0,
                          as_sockaddr(target), static_cast<int>(target.size));
  // A full send buffer also gives false, because the socket does not block.
  return sent == static_cast<int>(size);
}

long UdpSocket::receive(uint8_t* buffer, std::size_t capacity, NetAddress& from) {
  if (handle_ == kNoSocket) return -1;
  for (;;) {
    sockaddr_storage source{};
    int source_size = sizeof source;
    // One byte more than asked for tells an oversized datagram from a full one.
    const int got = recvfrom(static_cast<Fd>(handle_), reinterpret_cast<char*>(buffer), static_cast<int>(capacity + 1),
                             0, reinterpret_cast<sockaddr*>(&source), &source_size);
    if (got == SOCKET_ERROR) {
      const int why = WSAGetLastError();
      // An oversized datagram (dropped by the caller), or an ICMP "port unreachable" from an
      // earlier send: neither is a datagram to read.
      if (why == WSAEMSGSIZE) return static_cast<long>(capacity) + 1;
      // Asks again at once, since a real datagram may be queued behind the reset report.
      if (why == WSAECONNRESET) continue;
      // An empty queue (WSAEWOULDBLOCK) ends here, and other errors look the same to the caller;
      // from is not changed.
      return -1;
    }
    from = NetAddress{};
    std::memcpy(from.bytes, &source,
                static_cast<std::size_t>(source_size) <= sizeof from.bytes ? static_cast<std::size_t>(source_size)
                                                                           : sizeof from.bytes);
    from.size = static_cast<uint32_t>(source_size);
    from = unmapped(from);
    // With capacity 1000, a datagram of 1001 bytes just fits the buffer and returns 1001; one of
    // 1500 fails with WSAEMSGSIZE above and returns 1001 too.
    return static_cast<std::size_t>(got) > capacity ? static_cast<long>(capacity) + 1 : static_cast<long>(got);
  }
}

bool UdpSocket::wait(int milliseconds) {
  if (handle_ == kNoSocket) return false;
  WSAPOLLFD p{};
  p.fd = static_cast<Fd>(handle_);
  p.events = POLLRDNORM;
  // A timeout gives 0 and a failed poll a negative value, so both come back as false.
  return WSAPoll(&p, 1, milliseconds) > 0;
}
