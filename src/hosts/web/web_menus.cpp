// The menu tree as JSON, its check marks, and the game's own commands.
#include "hosts/web/web_menus.h"

#include <cstdio>
#include <vector>

#include "game/cheats.h"
#include "game/game_options.h"
#include "ui/menus/command_actions.h"
#include "ui/menus/command_table.h"
#include "ui/menus/menu_ids.h"
#include "ui/menus/menu_tree.h"
#include "ui/text/english_fallback.h"

namespace {

// Writes one quoted JSON string. Bytes of 0x80 and above pass through unchanged, so UTF-8 labels
// stay UTF-8; the unsigned cast in the control test keeps them from counting as negative where
// char is signed.
void append_string(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// Calls itself for each popup, so the JSON nests as deeply as the menu tree does.
void append_entries(std::string& out, const std::vector<MenuEntry>& entries) {
  out += '[';
  bool first = true;
  for (const MenuEntry& e : entries) {
    // Placed ahead of the separator branch, because separators are array elements and need their
    // comma too.
    if (!first) out += ',';
    first = false;
    if (e.kind == MenuEntryKind::Separator) {
      out += "{\"separator\":true}";
      continue;
    }
    out += "{\"label\":";
    append_string(out, menu_label_text(e.label));
    if (e.kind == MenuEntryKind::Popup) {
      out += ",\"children\":";
      append_entries(out, e.children);
    } else {
      out += ",\"id\":" + std::to_string(e.id) + ",\"key\":";
      append_string(out, menu_label_shortcut(e.label));
      const Command* command = find_command(e.id);
      // An id without a row in the command table is still listed, but without setting and value.
      if (command != nullptr) {
        out += ",\"setting\":" + std::to_string(static_cast<int>(command->setting));
        out += ",\"value\":" + std::to_string(command->value);
      }
    }
    out += '}';
  }
  out += ']';
}

}  // namespace

std::string web_menu_json(bool english) {
  std::vector<MenuEntry> tree = build_menu_tree();
  // Labels are replaced before anything is written, as both the text and the shortcut are cut from
  // the label.
  if (english) use_english_fallback_labels(tree);
  std::string out;
  append_entries(out, tree);
  return out;
}

bool web_command_checked(const WebMachine& machine, int id, bool paused) {
  const Command* command = find_command(id);
  if (command == nullptr) return false;
  const CheckSource source{machine.settings, paused, machine.release};
  return command_checked(*command, source);
}

// True means the command was carried out here. A null session is allowed: settings still change,
// and web_load_set hands the DIP switches on later.
bool web_game_command(WebMachine& machine, int id) {
  const Command* command = find_command(id);
  if (command == nullptr) return false;
  Settings& settings = machine.settings;
  Session* session = machine.session.get();
  // The command's row says which of the game's commands it is (its action needs the desktop's
  // program state, so the page does here what that action does).
  const CommandAction action = command->action;
  if (action == act_dip_defaults) {
    settings.dip_a = kDefaultDipA;
    settings.dip_b = kDefaultDipB;
    if (session != nullptr) session->set_dip_switches(kDefaultDipA, kDefaultDipB);
  } else if (action == act_set_dip && command->row < kDipSettingCount) {
    // The row check in the condition above keeps this table index in range.
    const DipSetting& dip = kDipSettings[command->row];
    // The value is moved to the switch's place in its bank: value 2 with shift 3 gives 0x10.
    set_dip_bits(settings, session, dip.bank, dip.mask, static_cast<uint8_t>(command->value << dip.shift));
  } else if (action == act_toggle_cheat && command->setting == Setting::CheatsEnabled) {
    // The master switch shares its action with the single cheats, so it is told apart by its
    // setting before row is used as an index.
    settings.cheats_enabled = !settings.cheats_enabled;
  } else if (action == act_toggle_cheat && command->row < kCheatFlagCount) {
    settings.cheat_flags[command->row] = !settings.cheat_flags[command->row];
  } else if (action == act_choose_cheat && command->row < kCheatSelectionCount) {
    settings.cheat_choices[command->row] = command->value;
  } else if (action == act_sub_power) {
    // Value 3 writes 0x17. This is a one-time write with no setting changed, so it returns ahead
    // of the save below.
    poke_now(settings, session, 0xC227, static_cast<uint8_t>(0x14 + command->value));
    return true;
  } else if (action == act_get_key) {
    poke_now(settings, session, 0xC215, 0x01);
    return true;
  } else {
    // Nothing has been changed or saved at this point, so the page can handle the id itself.
    return false;
  }
  settings.save();
  // The change shows at once, also while paused.
  if (session != nullptr && settings.cheats_enabled) apply_cheats(settings, *session);
  return true;
}
