/*
 * Hands the decoding to a Python script run through the shell and reads its raw output back, so a
 * missing interpreter or PIL gives the same empty result as a wrong image.
 */
#include "support/picture_png.h"

#include <cstdlib>
#include <string>

#include "support/text_file.h"

std::vector<uint8_t> decode_picture_png(const std::filesystem::path& png, const std::filesystem::path& scratch_dir) {
  const std::filesystem::path raw = scratch_dir / "decoded.rgb";
  // The output name is the same on every call, so a leftover from an earlier picture goes first.
  std::filesystem::remove(raw);
  const std::string cmd = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                          "sys.exit(1) if im.size != (256, 224) or im.mode != 'RGB' else "
                          "open(sys.argv[2], 'wb').write(im.tobytes())\" '" +
                          png.string() + "' '" + raw.string() + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  const std::string bytes = read_text(raw);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
