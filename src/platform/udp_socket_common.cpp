// Port numbers: the part of the socket layer that needs no system header.
#include <cstdint>
#include <string>

#include "platform/udp_socket.h"

bool parse_port(const std::string& text, uint16_t& port, bool any_allowed) {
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
