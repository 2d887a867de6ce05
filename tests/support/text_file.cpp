/*
 * Copies a file's raw stream buffer into a string, skipping no whitespace.
 */
#include "support/text_file.h"

#include <fstream>
#include <iterator>

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
