// Looking at the content before loading it, and the messages for content that is no ROM set.
#include "hosts/libretro/content.h"

#include <system_error>

#include "platform/utf8_path.h"
#include "romset/rom_set.h"
#include "romset/zip_archive.h"

namespace {

// Turns the front end's content path into an archive path and finds out, before anything is
// loaded, which releases the archive holds. check_content goes from the coarsest fault to the
// finest (folder, missing file, unreadable ZIP, no known member) and stops at the first, giving
// one message in Korean and English. Messages name the file without its folder.
constexpr const char* kWhatToLoadKo = "Veltrona ROM 세트 아카이브(vtrndk.zip 또는 vtrnkod.zip)를 불러오세요.";
constexpr const char* kWhatToLoadEn = "Load the Veltrona ROM set archive, vtrndk.zip or vtrnkod.zip.";

// Only the ASCII capitals of the last four bytes are lowered, so "SET.ZIP" matches and UTF-8 names
// are left alone.
bool ends_with_zip(const std::string& text) {
  if (text.size() < 4) return false;
  std::string tail = text.substr(text.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".zip";
}

std::string name_of(const std::filesystem::path& archive) { return utf8_of(archive.filename()); }

}  // namespace

std::filesystem::path content_archive(const std::string& utf8_path) {
  const std::filesystem::path whole = path_from_utf8(utf8_path);
  std::error_code ec;
  // The whole path comes first, so an existing file whose own name contains '#' is not cut.
  if (std::filesystem::exists(whole, ec)) return whole;
  // "DIR/vtrndk.zip#vk_main1.bin": the archive before the last '#' that ends a ".zip".
  for (std::size_t hash = utf8_path.rfind('#'); hash != std::string::npos && hash > 0;
       hash = utf8_path.rfind('#', hash - 1)) {
    // Tried from the last '#' backwards: "x.zip#a#b.bin" gives "x.zip#a", which does not end in
    // ".zip", then "x.zip".
    const std::string archive = utf8_path.substr(0, hash);
    if (ends_with_zip(archive) && std::filesystem::is_regular_file(path_from_utf8(archive), ec)) {
      return path_from_utf8(archive);
    }
  }
  // Nothing matched, so the path goes back unchanged and check_content can name it in its message.
  return whole;
}

bool check_content(const std::filesystem::path& archive, ContentReleases& releases, CoreText& problem) {
  const std::string name = name_of(archive);
  std::error_code ec;
  // Tested before existence, because a folder exists too and would otherwise be reported as an
  // unreadable ZIP. With ec, a file system error gives false instead of an exception.
  if (std::filesystem::is_directory(archive, ec)) {
    problem = {name + "은(는) 폴더이고 ZIP 아카이브가 아닙니다. " + kWhatToLoadKo,
               name + " is a folder, not a ZIP archive. " + kWhatToLoadEn};
    return false;
  }
  if (!std::filesystem::exists(archive, ec)) {
    problem = {name + " 파일이 없습니다. " + kWhatToLoadKo, name + " was not found. " + kWhatToLoadEn};
    return false;
  }
  ZipArchive zip;
  std::string error;
  if (!zip.open(archive, error)) {
    problem = {name + "은(는) 읽을 수 있는 ZIP 아카이브가 아닙니다 (" + error + "). " + kWhatToLoadKo,
               name + " is not a readable ZIP archive (" + error + "). " + kWhatToLoadEn};
    return false;
  }
  // Only the first program member of each release is looked up, and both flags can be true.
  // Missing or damaged other members are left to the loader, whose detail goes into
  // unusable_set_text.
  releases.new_release = zip.entries.count(member_key(first_program_member(Release::New))) != 0;
  releases.old_release = zip.entries.count(member_key(first_program_member(Release::Old))) != 0;
  if (!releases.new_release && !releases.old_release) {
    problem = {name + "은(는) Veltrona ROM 세트가 아닙니다: vk_main0_n.bin(vtrndk.zip)도 vk_main0_o.bin(vtrnkod.zip)도 "
                      "들어 있지 않습니다. " + kWhatToLoadKo,
               name + " is not a Veltrona ROM set: it holds neither vk_main0_n.bin (vtrndk.zip) nor vk_main0_o.bin "
                      "(vtrnkod.zip). " + kWhatToLoadEn};
    return false;
  }
  return true;
}

CoreText unusable_set_text(const std::filesystem::path& archive, const std::string& detail) {
  const std::string name = name_of(archive);
  return {name + "은(는) 온전한 Veltrona ROM 세트가 아닙니다: " + detail + ". 덤프한 그대로의 vtrndk.zip 또는 "
                 "vtrnkod.zip을 불러오세요.",
          name + " is not a complete Veltrona ROM set: " + detail + ". Load vtrndk.zip or vtrnkod.zip as dumped."};
}

CoreText no_content_text() {
  // The std::string is needed because two character pointers cannot be joined with +.
  return {std::string("콘텐츠가 없습니다. ") + kWhatToLoadKo, std::string("No content was given. ") + kWhatToLoadEn};
}
