// Which release an archive is loaded as: the one asked for, else (when allowed) the other one.
#include "romset/rom_set.h"

bool load_rom_set_choosing(Board& board, const std::filesystem::path& archive_path, Release& release,
                           bool try_other, std::string& error) {
  if (load_rom_set(board, archive_path, release, error)) return true;
  if (!try_other) return false;
  // An archive named without a release may hold the other one.
  std::string second_error;
  if (!load_rom_set(board, archive_path, other_release(release), second_error)) {
    error += "\n\nOther ROM mode also failed:\n" + second_error;
    return false;
  }
  release = other_release(release);
  error.clear();
  return true;
}
