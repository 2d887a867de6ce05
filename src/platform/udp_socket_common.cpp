// Port numbers and HOST:PORT text: the part of the socket layer that needs no system header.
#include <cstdint>
#include <string>

#include "platform/udp_socket.h"

// Checks port digits by hand and splits address text at the colon before the port, without looking
// up the host. split_host_port passes its port part to parse_port with any_allowed left false, so
// port 0 is refused there.
bool parse_port(const std::string& text, uint16_t& port, bool any_allowed) {
  // Five digits give at most 99999, so value cannot overflow; leading zeros pass, "00080" being
  // 80.
  if (text.empty() || text.size() > 5) return false;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value > 65535 || (value == 0 && !any_allowed)) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

bool split_host_port(const std::string& host_port, std::string& host, std::string& port_text, std::string& error) {
  if (!host_port.empty() && host_port.front() == '[') {
    const std::size_t close = host_port.find(']');
    if (close == std::string::npos || close + 1 >= host_port.size() || host_port[close + 1] != ':') {
      error = "\"" + host_port + "\" is not an address: write [IPV6]:PORT";
      return false;
    }
    // For "[::1]:5" close is 4, so host is "::1" and port_text is "5".
    host = host_port.substr(1, close - 1);
    port_text = host_port.substr(close + 2);
  } else {
    const std::size_t colon = host_port.rfind(':');
    // The first and last colon must be the same one, which refuses a bare "::1".
    if (colon == std::string::npos || host_port.find(':') != colon) {
      error = "\"" + host_port + "\" is not an address: write HOST:PORT (or [IPV6]:PORT)";
      return false;
    }
    host = host_port.substr(0, colon);
    port_text = host_port.substr(colon + 1);
  }
  uint16_t port = 0;
  if (host.empty() || !parse_port(port_text, port)) {
    error = "\"" + host_port + "\" is not an address: write HOST:PORT with a port of 1-65535";
    return false;
  }
  return true;
}
