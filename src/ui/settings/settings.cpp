// Settings fields <-> INI document, with the range checks applied when reading.
#include "ui/settings/settings.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>

#include "platform/read_file.h"

namespace {

// Shared by read_fields and write_fields, so both sides use the same section for the cheat keys.
constexpr const char* kCheatSection = "Cheat";

// Builds one pad binding key as input name, slot digit, field: slot 1 with "Type" gives the name
// followed by "1Type". Adding to '0' makes a single digit, so slot must stay within 0-9; the
// callers pass 0 and 1. input must be a valid index into kLogicalInputs.
std::string binding_key(int input, int slot, const char* field) {
  return std::string(kLogicalInputs[input].name) + static_cast<char>('0' + slot) + field;
}

}  // namespace

// The copy into as_saved is taken before anything writes fields into ini, so it shows the file
// alone and later comparisons find this program's changes. Earlier holds are dropped because their
// remembered values belong to the previous contents.
void Settings::load() {
  ini.load(path);
  as_saved = ini;
  held.sections.clear();
  held_file_values.sections.clear();
  read_fields();
}

// The order matters: write_fields brings ini up to date, then restore_held_keys swaps run-only
// values for the file's, and only then is ini compared with as_saved. Without the second step a
// command-line choice would count as a change and reach the file.
bool Settings::save() {
  write_fields();
  restore_held_keys();
  if (ini.source == IniFile::Source::kept) return false;
  // What the file holds now (another program may have written it since), with this program's
  // changes on top.
  IniFile merged;
  std::string text;
  std::string reason;
  const ReadResult found = read_whole_file(path, kIniFileMaxSize, text, reason);
  if (found == ReadResult::ok || found == ReadResult::empty) {
    // With Scale 2 in as_saved, Scale 3 in ini and a file that now says Scale 1 and Fullscreen 1,
    // the result has Scale 3 and the file's Fullscreen 1, provided this program left Fullscreen
    // alone.
    merged.parse(text);
    merged.apply_changes(as_saved, ini);
  } else if (found == ReadResult::missing) {
    // There is nothing to merge with, so the whole document is written, including keys that no
    // field stands for.
    merged = ini;
  } else {
    return false;  // something unreadable took the file's place: it is left as it is
  }
  // merged was filled by parse or by copying, not by its own load, so its source is set here
  // before save looks at it.
  merged.source = IniFile::Source::read;
  // On failure as_saved stays as it was, so the same changes are still found as differences by the
  // next save.
  if (!merged.save(path)) return false;
  // The next save writes only what changes after this one: the fields' values here that another
  // program has since replaced are not changes of this program.
  as_saved = ini;
  return true;
}

// Fields are written first so that the snapshot already contains earlier edits; end_hold then sees
// only what change() did.
void Settings::begin_hold() {
  write_fields();
  hold_before_ = ini;
}

// Finds the keys change() altered by comparing ini with the snapshot from begin_hold. If the file
// has Scale 3 and change() sets 1, held gets 1 and held_file_values gets 3; the closing
// restore_held_keys puts 3 back into ini while the scale field stays 1 for the run.
void Settings::end_hold() {
  write_fields();
  for (const auto& [name, keys] : ini.sections) {
    const auto before = hold_before_.sections.find(name);
    for (const auto& [key, value] : keys) {
      const std::string* old = nullptr;
      if (before != hold_before_.sections.end()) {
        const auto found = before->second.find(key);
        if (found != before->second.end()) old = &found->second;
      }
      if (old != nullptr && *old == value) continue;
      // A key held already keeps the file's value it had when first held.
      const bool already = held.sections.count(name) != 0 && held.sections[name].count(key) != 0;
      held.sections[name][key] = value;
      if (already) continue;
      const auto file_section = as_saved.sections.find(name);
      // A key the file did not have gets no entry in held_file_values; restore_held_keys takes
      // that absence as the order to erase the key from ini.
      if (file_section != as_saved.sections.end() && file_section->second.count(key) != 0) {
        held_file_values.sections[name][key] = file_section->second.at(key);
      }
    }
  }
  restore_held_keys();
}

// Needs write_fields to have run just before, because it tells a player's new choice from a held
// value by what the fields put into ini. Called twice in a row, it would meet the file's 3 where 1
// is held, take that for a new choice and release the key.
void Settings::restore_held_keys() {
  for (auto section = held.sections.begin(); section != held.sections.end();) {
    auto& keys = section->second;
    for (auto key = keys.begin(); key != keys.end();) {
      std::string& now = ini.sections[section->first][key->first];
      if (now != key->second) {
        // The player chose another value: it is the player's setting from now on.
        held_file_values.sections[section->first].erase(key->first);
        // erase returns the next key's iterator, so the loop continues without the increment
        // below.
        key = keys.erase(key);
        continue;
      }
      const auto file_section = held_file_values.sections.find(section->first);
      if (file_section != held_file_values.sections.end() && file_section->second.count(key->first) != 0) {
        now = file_section->second.at(key->first);
      } else {
        // now refers to the value removed here, so it must not be used after this point.
        ini.sections[section->first].erase(key->first);
      }
      ++key;
    }
    section = keys.empty() ? held.sections.erase(section) : std::next(section);
  }
}

// Each numeric field passes its present value as the fallback, so a missing or non-numeric key
// leaves the field alone. Numbers outside the range are clamped or mapped to a valid choice: Scale
// 9 becomes 4.
void Settings::read_fields() {
  const IniFile& f = ini;
  scale = std::clamp(f.get_int("Display", "Scale", scale), 1, 4);
  fullscreen = f.get_int("Display", "Fullscreen", fullscreen ? 1 : 0) != 0;
  renderer = f.get_int("Display", "Renderer", static_cast<int>(renderer)) != 0 ? Renderer::OpenGL : Renderer::Software;
  filter = f.get_int("Display", "Filter", static_cast<int>(filter)) == 1 ? Filter::Bilinear : Filter::Nearest;
  const int32_t lines = f.get_int("Display", "Scanline", scanline);
  // Not rounded to the nearest step: 30 gives 0, not 25.
  scanline = (lines == 25 || lines == 50) ? lines : 0;
  sound_enabled = f.get_int("Audio", "Enabled", sound_enabled ? 1 : 0) != 0;
  const auto audio = f.sections.find("Audio");
  // Cleared first, so unlike the numeric fields it does not keep its old text when the key is
  // absent.
  audio_problem.clear();
  if (audio != f.sections.end() && audio->second.count("DeviceProblem") != 0) {
    audio_problem = audio->second.at("DeviceProblem");
  }
  rom_release = f.get_int("ROM", "Mode", release_byte(rom_release)) != 0 ? Release::Old : Release::New;

  // Key codes are taken only under the same mark that write_fields stores; with another mark or
  // none, the present keys stay.
  if (f.get_int("Input", "Encoding", 0) == 20) {
    for (int i = 0; i < kLogicalInputCount; ++i) {
      const int32_t key = f.get_int("Input", kLogicalInputs[i].name, input.keys[i]);
      // A stored 0 selects the default key, so 0 cannot be used to leave an input without a key.
      input.keys[i] = key == 0 ? kLogicalInputs[i].default_key : key;
    }
  }
  if (f.get_int("Gamepad", "Encoding", 0) == 2) {
    for (int i = 0; i < kLogicalInputCount; ++i) {
      for (int s = 0; s < 2; ++s) {
        PadBinding& b = input.pad_bindings[i][s];
        int32_t kind = f.get_int("Gamepad", binding_key(i, s, "Type"), b.kind);
        if (kind < 0 || kind > 7) kind = kBindNone;
        const int32_t number = std::clamp(f.get_int("Gamepad", binding_key(i, s, "Index"), b.number), 0, 63);
        int32_t device = f.get_int("Gamepad", binding_key(i, s, "Joy"), b.device);
        if (kind == kBindNone || device < -1 || device > 15) device = -1;
        // The three parts are checked together, as a binding of no kind must have no device. Type
        // 9, Index 70 and Joy 3 end as kBindNone, 63 and -1.
        b = PadBinding{device, kind, number};
      }
    }
  }
  input.deadzone = std::clamp(f.get_int("Gamepad", "Deadzone", input.deadzone), kMinDeadzone, kMaxDeadzone);

  // Clamping comes before the cast: 300 becomes 255, where the cast alone would wrap it to 44.
  dip_a = static_cast<uint8_t>(std::clamp(f.get_int("DIP", "SWA", dip_a), 0, 255));
  dip_b = static_cast<uint8_t>(std::clamp(f.get_int("DIP", "SWB", dip_b), 0, 255));

  cheats_enabled = f.get_int(kCheatSection, kCheatSwitch.key, cheats_enabled ? 1 : 0) != 0;
  for (std::size_t i = 0; i < kCheatFlagCount; ++i) {
    cheat_flags[i] = f.get_int(kCheatSection, kCheatFlags[i].key, cheat_flags[i] ? 1 : 0) != 0;
  }
  // A selection keeps one of its choices' values; anything else turns it off.
  for (std::size_t i = 0; i < kCheatSelectionCount; ++i) {
    const CheatSelection& selection = kCheatSelections[i];
    const int value = f.get_int(kCheatSection, selection.key, cheat_choices[i]);
    cheat_choices[i] = choice_index(selection.choices, value) >= 0 ? value : -1;
  }
  read_playback_settings(f, playback);
  pause_on_focus_loss = f.get_int(kPlaybackSection, "PauseOnFocusLoss", pause_on_focus_loss ? 1 : 0) != 0;
  developer_mode = f.get_int(kPlaybackSection, "DeveloperMode", developer_mode ? 1 : 0) != 0;
  // The smallest int stands for a missing coordinate, which leaves ordinary negative positions
  // valid. Both coordinates must be present, or the position is ignored.
  constexpr int kUnset = std::numeric_limits<int>::min();
  const int x = f.get_int(kPlaybackSection, "WindowX", kUnset);
  const int y = f.get_int(kPlaybackSection, "WindowY", kUnset);
  window_placed = x != kUnset && y != kUnset;
  if (window_placed) {
    window_x = x;
    window_y = y;
  }
  recent_sets.clear();
  const auto section = f.sections.find(kPlaybackSection);
  // Missing or empty entries are skipped and the rest close up: with only Recent1 and Recent3 in
  // the file, the list has two entries.
  for (size_t i = 1; i <= kRecentSetCount && section != f.sections.end(); ++i) {
    const auto value = section->second.find("Recent" + std::to_string(i));
    if (value != section->second.end() && !value->second.empty()) recent_sets.push_back(value->second);
  }
}

// Only sets or erases keys that belong to fields, so unknown keys from the file survive in ini. A
// new field needs its line both here and in read_fields, with the same section and key.
void Settings::write_fields() {
  IniFile& f = ini;
  f.set_int("Display", "Scale", scale);
  f.set_int("Display", "Fullscreen", fullscreen ? 1 : 0);
  f.set_int("Display", "Renderer", renderer == Renderer::OpenGL ? 1 : 0);
  f.set_int("Display", "Filter", filter == Filter::Bilinear ? 1 : 0);
  f.set_int("Display", "Scanline", scanline);
  f.set_int("Audio", "Enabled", sound_enabled ? 1 : 0);
  if (audio_problem.empty()) {
    f.sections["Audio"].erase("DeviceProblem");
  } else {
    f.sections["Audio"]["DeviceProblem"] = audio_problem;
  }
  f.set_int("ROM", "Mode", rom_release == Release::Old ? 1 : 0);
  f.set_int("Input", "Encoding", 20);
  for (int i = 0; i < kLogicalInputCount; ++i) f.set_int("Input", kLogicalInputs[i].name, input.keys[i]);
  f.set_int("Gamepad", "Encoding", 2);
  f.set_int("Gamepad", "Deadzone", input.deadzone);
  for (int i = 0; i < kLogicalInputCount; ++i) {
    for (int s = 0; s < 2; ++s) {
      const PadBinding& b = input.pad_bindings[i][s];
      f.set_int("Gamepad", binding_key(i, s, "Joy"), b.device);
      f.set_int("Gamepad", binding_key(i, s, "Type"), b.kind);
      f.set_int("Gamepad", binding_key(i, s, "Index"), b.number);
    }
  }
  f.set_int("DIP", "SWA", dip_a);
  f.set_int("DIP", "SWB", dip_b);
  f.set_int(kCheatSection, kCheatSwitch.key, cheats_enabled ? 1 : 0);
  for (std::size_t i = 0; i < kCheatFlagCount; ++i) f.set_int(kCheatSection, kCheatFlags[i].key, cheat_flags[i] ? 1 : 0);
  for (std::size_t i = 0; i < kCheatSelectionCount; ++i) {
    f.set_int(kCheatSection, kCheatSelections[i].key, cheat_choices[i]);
  }
  write_playback_settings(f, playback);
  f.set_int(kPlaybackSection, "PauseOnFocusLoss", pause_on_focus_loss ? 1 : 0);
  // Written once it was turned on, so a file that never used it keeps the usual listing.
  if (developer_mode || f.get_int(kPlaybackSection, "DeveloperMode", -1) != -1) {
    f.set_int(kPlaybackSection, "DeveloperMode", developer_mode ? 1 : 0);
  }
  if (window_placed) {
    f.set_int(kPlaybackSection, "WindowX", window_x);
    f.set_int(kPlaybackSection, "WindowY", window_y);
  }
  // Keys count from 1 while the list counts from 0, so the newest set, recent_sets[0], becomes
  // Recent1.
  for (size_t i = 0; i < recent_sets.size() && i < kRecentSetCount; ++i) {
    f.sections[kPlaybackSection]["Recent" + std::to_string(i + 1)] = recent_sets[i];
  }
}
