// A non-blocking UDP socket over IPv4 or IPv6 and the addresses it talks to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A peer's address as the system gives it (IPv4 or IPv6), comparable and printable.
struct NetAddress {
  alignas(8) uint8_t bytes[128] = {};  // a struct sockaddr_storage
  uint32_t size = 0;                   // 0: no address

  bool valid() const { return size != 0; }
  bool operator==(const NetAddress& other) const;
  // "1.2.3.4:5" or "[::1]:5".
  std::string text() const;
};

// Resolves "HOST:PORT", "[IPV6]:PORT" or "IPV6" with a port given apart; false with a one-line
// message when the text is not an address or the name does not resolve.
bool resolve_address(const std::string& host_port, NetAddress& out, std::string& error);
// Reads a port number 1-65535 ("0" allowed when any_allowed); false when it is not one.
bool parse_port(const std::string& text, uint16_t& port, bool any_allowed = false);
// Splits "HOST:PORT" or "[IPV6]:PORT" into its host and a valid port's text; false with a one-line error.
bool split_host_port(const std::string& host_port, std::string& host, std::string& port_text, std::string& error);

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Listens on port (0: any free port) on every address: IPv6 and IPv4 where the system has
  // both, else IPv4. False with a one-line message.
  bool listen(uint16_t port, std::string& error);
  // A socket of the peer's family on a free port, for talking to peer.
  bool open_for(const NetAddress& peer, std::string& error);
  void close();
  bool is_open() const { return handle_ != kNoSocket; }
  // The port the socket is bound to.
  uint16_t local_port() const;

  // Sends one datagram; false when the system refused it (the caller's retries cover a loss).
  bool send(const uint8_t* data, std::size_t size, const NetAddress& to);
  // Takes one waiting datagram into buffer (which holds capacity + 1 bytes): its size (a datagram
  // larger than capacity comes back as capacity + 1 so the caller can drop it), or -1 when none waits.
  long receive(uint8_t* buffer, std::size_t capacity, NetAddress& from);
  // Waits up to milliseconds for a datagram; true when one waits.
  bool wait(int milliseconds);

 private:
  static constexpr intptr_t kNoSocket = -1;
  intptr_t handle_ = kNoSocket;
  bool v4_mapped_ = false;  // a dual-stack socket: IPv4 peers are reached as ::ffff:a.b.c.d
};
