// Conversions between UTF-8 text and the UTF-16 text of the Windows calls.
#pragma once

#include <string>
#include <string_view>

// UTF-8 text as UTF-16 (invalid sequences become U+FFFD).
std::wstring utf8_to_utf16(std::string_view utf8);
// UTF-16 text as UTF-8.
std::string utf16_to_utf8(std::wstring_view utf16);
