#!/usr/bin/env python3
"""Checks which folder of src/ may use which: the includes of every source file, the file access and
system conditionals of the layers below the hosts, and what the core, game and ui libraries link.

    check_layers.py SRC_DIR [--core-links "LIB;LIB"] [--game-links "LIB;LIB"] [--ui-links "LIB;LIB"]
                                                       exit 0 when every rule holds, 1 otherwise
    check_layers.py --self-test                        proves that each rule catches a violation

The layers, each using only those below it (LAYERS below says exactly which folders):

    hosts     hosts/cli (command line, headless)   hosts/sdl + one shell (hosts/linux | hosts/win32)
              hosts/libretro (the libretro core)   hosts/web (the web page's host)
              hosts/main.cpp (the entry file)
    ui        ui/*
    game      game (this game's tables, the player's game choices, opening a ROM set)
    session   session; debug (the debugger's model: breakpoints, stepping, disassembler, symbols);
              netplay (rollback netplay over the session; sockets and addresses from the platform)
    core      cpu, board; romset (may read files through the platform layer)
    platform  platform

Below the hosts nothing includes SDL, Dear ImGui, OpenGL or Windows headers, has code for one
operating system or opens a file itself (the platform layer does both). Among the hosts a shell
includes no other shell, only the entry file sees both the command line and the interactive host,
the libretro core and the web page's host use no other host, the libretro core nothing of src/ui (what it shares with the desktop
programs is in src/game). A file in a folder this script does not know is reported,
so a new folder gets its rules here.
"""
import argparse
import os
import re
import sys

# The only libraries the core library may link.
CORE_LINKS_ALLOWED = {"ZLIB::ZLIB"}
# The only libraries the ui library may link: the layers below it (no SDL, no ImGui, no OpenGL).
UI_LINKS_ALLOWED = {"ZLIB::ZLIB", "vtrn_debug", "vtrn_game", "vtrn_session", "vtrn_romset", "vtrn_platform"}
# The only libraries the game library may link: the session, the ROM set loader and the platform.
GAME_LINKS_ALLOWED = {"ZLIB::ZLIB", "vtrn_session", "vtrn_romset", "vtrn_platform"}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".inc")

# Each folder of src/ (or single file, for the entry file) and its layer's name in the messages.
LAYERS = {
    "platform": "the platform layer",
    "cpu": "the CPU",
    "board": "the board",
    "romset": "the ROM set loader",
    "session": "the session",
    "debug": "the debugger's model",
    "netplay": "the netplay session",
    "game": "the game layer",
    "ui": "src/ui",
    "hosts/cli": "the command line",
    "hosts/sdl": "the SDL host",
    "hosts/linux": "the Linux shell",
    "hosts/win32": "the Win32 shell",
    "hosts/libretro": "the libretro core",
    "hosts/web": "the web page's host",
    "hosts/main.cpp": "the entry file",
}

BELOW_GAME = {"session", "romset", "board", "cpu", "platform"}
BELOW_UI = BELOW_GAME | {"game", "debug", "ui"}
BELOW_HOSTS_BUT_UI = BELOW_GAME | {"game", "debug"}
# Which folders each one may include besides its own.
USES = {
    "platform": set(),
    "cpu": set(),
    "board": {"cpu"},
    "romset": {"board", "cpu", "platform"},
    "session": {"board", "cpu"},
    "game": BELOW_GAME,
    "debug": BELOW_GAME,
    # Rollback netplay: the session and the platform's addresses (its callers own the sockets).
    "netplay": {"session", "board", "cpu", "platform"},
    "ui": BELOW_UI,
    "hosts/cli": BELOW_UI | {"netplay"},
    "hosts/sdl": BELOW_UI,
    "hosts/linux": BELOW_UI | {"hosts/sdl"},
    "hosts/win32": BELOW_UI | {"hosts/sdl"},
    "hosts/libretro": BELOW_HOSTS_BUT_UI,
    "hosts/web": BELOW_UI,
    "hosts/main.cpp": BELOW_UI | {"netplay", "hosts/cli", "hosts/sdl"},
}
CORE = {"cpu", "board", "session"}
# Headers of the core's own units: only their folder includes them (and the tests of those units).
CORE_INTERNAL_HEADERS = {
    "board/board_internal.h": ("board", {"board"}),
    "board/video.h": ("board", {"board"}),
    "cpu/z80_ops.h": ("cpu", {"cpu"}),
}
BELOW_HOSTS = {"platform", "cpu", "board", "romset", "session", "debug", "netplay", "game", "ui"}
# Below the hosts, those that reach files only through the platform layer (the debugger's console
# writes its trace file as a stream).
FILES_THROUGH_PLATFORM = {"romset", "game", "ui", "netplay"}
SHELLS = {"hosts/linux", "hosts/win32"}
INTERACTIVE = {"hosts/sdl"} | SHELLS


def is_sdl(header):
    return os.path.basename(header).startswith("SDL")


def is_imgui(header):
    return "imgui" in header.lower()


def is_gl(header):
    return header.startswith(("GL/", "OpenGL/")) or header in ("gl.h", "glu.h") or "opengl" in header.lower()


WINDOWS_HEADERS = {"windows.h", "winbase.h", "windef.h", "winuser.h", "winver.h", "shlobj.h", "shellapi.h",
                   "commdlg.h", "commctrl.h", "shellscalingapi.h", "io.h"}


def is_windows(header):
    return header.lower() in WINDOWS_HEADERS


HEADER_KINDS = {"SDL": is_sdl, "Dear ImGui": is_imgui, "OpenGL": is_gl, "Windows": is_windows}
# The outside libraries each layer may not include (the platform layer's *_win32.cpp files use Windows).
FORBIDDEN_KINDS = {
    "platform": {"SDL", "Dear ImGui", "OpenGL"},
    "hosts/cli": {"SDL", "Dear ImGui", "OpenGL"},
    "hosts/sdl": {"Dear ImGui", "Windows"},
    "hosts/linux": {"Windows"},
    "hosts/win32": {"Dear ImGui"},
    "hosts/libretro": {"SDL", "Dear ImGui", "OpenGL"},
    "hosts/web": {"SDL", "Dear ImGui", "OpenGL", "Windows"},
    "hosts/main.cpp": {"Dear ImGui", "OpenGL", "Windows"},
}
for _layer in BELOW_HOSTS - {"platform"}:
    FORBIDDEN_KINDS[_layer] = set(HEADER_KINDS)

# Headers through which a program reaches files or the operating system.
SYSTEM_HEADERS = {"fstream", "unistd.h", "fcntl.h", "io.h", "windows.h", "dirent.h"}
# The core does not even name paths.
CORE_SYSTEM_HEADERS = SYSTEM_HEADERS | {"filesystem"}
# File calls of the C library; the layers below the hosts may print (<cstdio>) but never open a file.
# Above the core a member function may be named open: there only ::open( counts.
FILE_CALLS = re.compile(r"(?<![\w.>])(?:std::)?(fopen|_wfopen|freopen|tmpfile|fread|fwrite|fclose|fseek|_wopen)\s*\(|"
                        r"(?<!\w)::(open|creat)\s*\(")
CORE_FILE_CALLS = re.compile(FILE_CALLS.pattern + r"|\b(open|creat)\s*\(")
SYSTEM_CONDITIONAL = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b(_WIN32|_WIN64|__linux__|__unix__|__APPLE__|_MSC_VER|__MINGW32__)\b")


def strip_comments(line):
    return line.split("//", 1)[0]


def layer_of(path):
    """The layer a path below src/ (or an include's path) belongs to, or None."""
    for layer in LAYERS:
        if path == layer or path.startswith(layer + "/"):
            return layer
    return None


def include_problem(layer, header, where):
    """The broken rule of one include in a file of layer, or None."""
    target = layer_of(header) if "/" in header else None
    what = LAYERS[layer]
    if header in CORE_INTERNAL_HEADERS and layer not in CORE_INTERNAL_HEADERS[header][1]:
        owner = CORE_INTERNAL_HEADERS[header][0]
        return f"{where}: {header} is internal to src/{owner}; the board's public header is board/board.h"
    if target is not None and target != layer and target not in USES[layer]:
        if layer in SHELLS and target in SHELLS:
            return f"{where}: {what} includes {header}; a shell includes no other shell"
        if (layer == "hosts/cli" and target in INTERACTIVE) or (layer in INTERACTIVE and target == "hosts/cli"):
            return (f"{where}: {what} includes {header}; only the entry file (src/hosts/main.cpp) sees both the "
                    "command line and the interactive host")
        if layer in ("hosts/libretro", "hosts/web") and target.startswith("hosts/"):
            return f"{where}: {what} includes {header}; it uses no other host"
        if layer == "hosts/libretro" and target == "ui":
            return f"{where}: {what} includes {header}; what it shares with the desktop programs is in src/game"
        if layer in BELOW_HOSTS and target.startswith("hosts/"):
            return f"{where}: {what} includes {header}; the hosts are above it (reach them through ui/run/host.h)"
        if target == "hosts/main.cpp":
            return f"{where}: {what} includes {header}; nothing includes the entry file"
        allowed = ", ".join(sorted(USES[layer])) or "nothing of ours"
        return f"{where}: {what} includes {header}; {target} is above it (it may use {allowed})"
    for kind in sorted(FORBIDDEN_KINDS.get(layer, ())):
        if HEADER_KINDS[kind](header):
            return f"{where}: {what} includes the {kind} header {header}; {kind} belongs to other hosts"
    if layer in CORE and (header in CORE_SYSTEM_HEADERS or header.startswith("sys/")):
        return f"{where}: {what} includes {header}; the core does no file or system calls"
    if layer in FILES_THROUGH_PLATFORM and (header in SYSTEM_HEADERS or header.startswith("sys/")):
        return f"{where}: {what} includes {header}; files and the system are reached through the platform layer"
    return None


def check_file(rel, text):
    """Returns the broken rules of one file (rel: its path below src/, with forward slashes)."""
    layer = layer_of(rel)
    if layer is None:
        return [f"src/{rel}: a folder the layering check does not know; give it its rules in tests/check_layers.py"]
    problems = []
    for number, line in enumerate(text.splitlines(), 1):
        where = f"src/{rel}:{number}"
        match = INCLUDE.match(line)
        if match:
            problem = include_problem(layer, match.group(1), where)
            if problem:
                problems.append(problem)
        elif layer in BELOW_HOSTS - {"platform"}:
            if SYSTEM_CONDITIONAL.match(line):
                problems.append(f"{where}: {LAYERS[layer]} has code for one operating system; such code belongs "
                                "in the platform layer or a host")
            elif layer in CORE | FILES_THROUGH_PLATFORM and \
                    (CORE_FILE_CALLS if layer in CORE else FILE_CALLS).search(strip_comments(line)):
                problems.append(f"{where}: {LAYERS[layer]} opens, reads or writes a file itself; files are "
                                "reached through the platform layer")
    return problems


def check_tree(src):
    problems = []
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                problems += check_file(rel, f.read())
    return problems


def check_links(what, links, allowed):
    items = [item for item in re.split(r"[;,]", links) if item]
    return [f"the {what} library links {item}; it may link only {', '.join(sorted(allowed))}"
            for item in items if item not in allowed]


# One violation per rule, each of which must be reported: (file below src/, its text, words of the message).
SELF_TEST_CASES = [
    # The core: nothing above it, no outside library but zlib, no files, no system.
    ("board/a.cpp", '#include "ui/settings/settings.h"\n', "ui is above it"),
    ("cpu/a.cpp", '#include "board/board.h"\n', "board is above it"),
    ("board/a.cpp", '#include "session/session.h"\n', "session is above it"),
    ("board/a.cpp", '#include "game/cheats.h"\n', "game is above it"),
    ("romset/a.cpp", '#include "session/session.h"\n', "session is above it"),
    ("romset/a.cpp", "#include <SDL.h>\n", "SDL header SDL.h"),
    ("board/a.h", "#include <imgui.h>\n", "Dear ImGui header imgui.h"),
    ("cpu/a.cpp", "#include <GL/gl.h>\n", "OpenGL header GL/gl.h"),
    ("board/a.cpp", "#include <windows.h>\n", "Windows header windows.h"),
    ("board/a.cpp", '#include "platform/read_file.h"\n', "platform is above it"),
    ("cpu/a.cpp", "#include <fstream>\n", "the core does no file or system calls"),
    ("board/a.cpp", "#include <unistd.h>\n", "the core does no file or system calls"),
    ("board/a.cpp", "#include <sys/stat.h>\n", "the core does no file or system calls"),
    ("board/a.cpp", "#include <filesystem>\n", "the core does no file or system calls"),
    ("board/a.cpp", "#ifdef _WIN32\n#endif\n", "code for one operating system"),
    ("cpu/a.cpp", "#if defined(__linux__)\n#endif\n", "code for one operating system"),
    ("board/a.cpp", '  std::FILE* f = std::fopen("x", "rb");\n', "opens, reads or writes a file"),
    ("session/a.cpp", '#include "platform/read_file.h"\n', "platform is above it"),
    ("session/a.cpp", '#include "romset/rom_set.h"\n', "romset is above it"),
    ("session/a.cpp", '#include "game/cheats.h"\n', "game is above it"),
    ("netplay/a.cpp", '#include "game/input_config.h"\n', "game is above it"),
    ("netplay/a.cpp", '#include "ui/settings/settings.h"\n', "ui is above it"),
    ("netplay/a.cpp", "#include <sys/socket.h>\n", "reached through the platform layer"),
    ("netplay/a.h", "#include <windows.h>\n", "the Windows header windows.h"),
    ("ui/a.cpp", '#include "netplay/netplay.h"\n', "netplay is above it"),
    ("session/a.h", "#include <SDL.h>\n", "SDL header"),
    ("session/a.cpp", "#include <fstream>\n", "the core does no file or system calls"),
    ("session/a.cpp", "#ifdef _WIN32\n#endif\n", "code for one operating system"),
    ("platform/a.cpp", '#include "board/board.h"\n', "board is above it (it may use nothing of ours)"),
    ("platform/a.cpp", '#include "ui/settings/settings.h"\n', "ui is above it"),
    ("platform/a.cpp", '#include "hosts/cli/app.h"\n', "the hosts are above it"),
    ("platform/a.cpp", "#include <SDL.h>\n", "SDL header"),
    # The game layer and ui: no host, no outside library, files through the platform layer.
    ("game/a.cpp", '#include "hosts/sdl/sdl_host.h"\n', "the hosts are above it"),
    ("game/a.cpp", '#include "ui/settings/settings.h"\n', "ui is above it"),
    ("game/a.h", '#include "ui/menus/menu_ids.h"\n', "ui is above it"),
    ("game/a.cpp", '#include "hosts/libretro/core.h"\n', "the hosts are above it"),
    ("romset/a.cpp", '#include "game/game_options.h"\n', "game is above it"),
    ("platform/a.cpp", '#include "game/set_loading.h"\n', "game is above it"),
    ("platform/a.cpp", '#include "session/session.h"\n', "session is above it"),
    ("game/a.cpp", "#include <windows.h>\n", "Windows header"),
    ("game/a.cpp", "#include <SDL.h>\n", "SDL header"),
    ("game/a.cpp", "#include <fstream>\n", "through the platform layer"),
    ("game/a.cpp", "#ifdef _WIN32\n#endif\n", "code for one operating system"),
    ("ui/a.cpp", "#include <SDL.h>\n", "SDL header"),
    ("ui/run/a.cpp", '#include "imgui.h"\n', "Dear ImGui header"),
    ("ui/a.cpp", "#include <windows.h>\n", "Windows header"),
    ("ui/a.cpp", "#include <shellapi.h>\n", "Windows header"),
    ("ui/a.cpp", '#include "hosts/sdl/sdl_host.h"\n', "the hosts are above it"),
    ("ui/a.cpp", '#include "hosts/cli/app.h"\n', "the hosts are above it"),
    ("ui/menus/a.cpp", '#include "hosts/libretro/core.h"\n', "the hosts are above it"),
    ("ui/a.cpp", '#include "hosts/main.cpp"\n', "the hosts are above it"),
    ("ui/a.cpp", "#include <unistd.h>\n", "through the platform layer"),
    ("ui/settings/a.cpp", '  std::FILE* f = std::fopen("x", "wb");\n', "opens, reads or writes a file"),
    ("game/a.cpp", '  int fd = ::open("x", O_RDONLY);\n', "opens, reads or writes a file"),
    ("session/a.cpp", '  int fd = open("x", O_RDONLY);\n', "opens, reads or writes a file"),
    ("ui/a.cpp", "#if defined(_MSC_VER)\n#endif\n", "code for one operating system"),
    ("romset/a.cpp", "#include <dirent.h>\n", "through the platform layer"),
    ("session/a.cpp", '#include "hosts/libretro/core.h"\n', "the hosts are above it"),
    ("board/a.cpp", '#include "hosts/libretro/core.h"\n', "the hosts are above it"),
    # The hosts among themselves.
    ("hosts/linux/a.cpp", '#include "hosts/win32/dpi_win32.h"\n', "a shell includes no other shell"),
    ("hosts/win32/a.cpp", '#include "hosts/linux/imgui_layer.h"\n', "a shell includes no other shell"),
    ("hosts/sdl/a.cpp", '#include "hosts/cli/app.h"\n', "only the entry file"),
    ("hosts/linux/a.cpp", '#include "hosts/cli/headless.h"\n', "only the entry file"),
    ("hosts/win32/a.cpp", '#include "hosts/cli/console.h"\n', "only the entry file"),
    ("hosts/cli/a.cpp", '#include "hosts/sdl/frontend.h"\n', "only the entry file"),
    ("hosts/cli/a.cpp", '#include "hosts/linux/dialog_window.h"\n', "only the entry file"),
    ("hosts/sdl/a.cpp", '#include "hosts/linux/imgui_layer.h"\n', "hosts/linux is above it"),
    ("hosts/sdl/a.cpp", '#include "hosts/win32/dpi_win32.h"\n', "hosts/win32 is above it"),
    ("hosts/main.cpp", '#include "hosts/win32/dpi_win32.h"\n', "hosts/win32 is above it"),
    ("hosts/sdl/a.cpp", '#include "hosts/main.cpp"\n', "nothing includes the entry file"),
    ("hosts/libretro/a.cpp", '#include "hosts/cli/headless.h"\n', "it uses no other host"),
    ("hosts/libretro/a.cpp", '#include "hosts/sdl/video.h"\n', "it uses no other host"),
    ("hosts/libretro/a.cpp", '#include "hosts/linux/dialog_window.h"\n', "it uses no other host"),
    ("hosts/cli/a.cpp", '#include "hosts/libretro/core.h"\n', "hosts/libretro is above it"),
    ("hosts/libretro/a.cpp", "#include <SDL.h>\n", "SDL header"),
    ("hosts/web/a.cpp", '#include "hosts/sdl/sdl_host.h"\n', "it uses no other host"),
    ("hosts/web/a.cpp", '#include "hosts/cli/headless.h"\n', "it uses no other host"),
    ("hosts/web/a.cpp", "#include <SDL.h>\n", "SDL header"),
    ("hosts/web/a.cpp", "#include <GL/gl.h>\n", "OpenGL header"),
    ("ui/a.cpp", '#include "hosts/web/web_machine.h"\n', "the hosts are above it"),
    ("hosts/sdl/a.cpp", '#include "hosts/web/web_machine.h"\n', "hosts/web is above it"),
    ("hosts/libretro/a.cpp", '#include "ui/settings/settings.h"\n', "what it shares with the desktop programs"),
    ("hosts/libretro/a.cpp", "#include <GL/gl.h>\n", "OpenGL header"),
    ("hosts/cli/a.cpp", "#include <SDL.h>\n", "SDL header"),
    ("hosts/sdl/a.cpp", "#include <imgui.h>\n", "Dear ImGui header"),
    ("hosts/sdl/a.cpp", "#include <windows.h>\n", "Windows header"),
    ("hosts/linux/a.cpp", "#include <commdlg.h>\n", "Windows header"),
    ("hosts/win32/a.cpp", "#include <imgui.h>\n", "Dear ImGui header"),
    ("hosts/main.cpp", "#include <imgui.h>\n", "Dear ImGui header"),
    # The core's internal headers stay inside their folder.
    ("romset/a.cpp", '#include "board/board_internal.h"\n', "internal to src/board"),
    ("ui/a.cpp", '#include "board/video.h"\n', "internal to src/board"),
    ("board/a.cpp", '#include "cpu/z80_ops.h"\n', "internal to src/cpu"),
    ("hosts/libretro/a.cpp", '#include "board/board_internal.h"\n', "internal to src/board"),
    ("debug/a.cpp", '#include "board/board_internal.h"\n', "internal to src/board"),
    ("debug/a.cpp", '#include "cpu/z80_ops.h"\n', "internal to src/cpu"),
    ("debug/a.cpp", '#include "board/video.h"\n', "internal to src/board"),
    # The debugger's model: below the game, the ui and the hosts.
    ("debug/a.cpp", '#include "ui/settings/settings.h"\n', "ui is above it"),
    ("debug/a.cpp", '#include "game/cheats.h"\n', "game is above it"),
    ("debug/a.cpp", '#include "hosts/cli/app.h"\n', "the hosts are above it"),
    ("debug/a.cpp", "#include <imgui.h>\n", "Dear ImGui header"),
    ("debug/a.cpp", "#ifdef _WIN32\n#endif\n", "code for one operating system"),
    ("board/a.cpp", '#include "debug/debugger.h"\n', "debug is above it"),
    ("session/a.cpp", '#include "debug/debugger.h"\n', "debug is above it"),
    ("game/a.cpp", '#include "debug/debugger.h"\n', "debug is above it"),
    ("platform/a.cpp", '#include "debug/debugger.h"\n', "debug is above it"),
    # Every folder has its rules.
    ("tools/a.cpp", "", "a folder the layering check does not know"),
    ("hosts/a.cpp", "", "a folder the layering check does not know"),
    ("hosts/ios/a.cpp", "", "a folder the layering check does not know"),
]

# What each rule must let through.
SELF_TEST_ALLOWED = [
    ("board/a.cpp", "#include <cstdio>\n  std::fprintf(stderr, \"x\");\n"),
    ("board/a.cpp", "#include <zlib.h>\n#include \"cpu/z80.h\"\n  // fopen( in a comment\n"),
    ("board/a.cpp", '#include "board/board_internal.h"\n#include "board/video.h"\n'),
    ("cpu/a.cpp", '#include "cpu/z80_ops.h"\n'),
    ("romset/a.cpp", '#include "platform/read_file.h"\n#include "board/release.h"\n#include <filesystem>\n'
                     'bool ZipArchive::open(const Path& p) {\n  if (!archive.open(p)) return file->open(p);\n'),
    ("session/a.cpp", '#include "board/board.h"\n#include "session/input_log.h"\n#include <zlib.h>\n'),
    ("platform/file_access_win32.cpp", "#include <windows.h>\n#ifdef _WIN32\n#endif\n  _wfopen(p, L\"rb\");\n"),
    ("game/a.cpp", '#include "session/session.h"\n#include "romset/rom_set.h"\n#include "platform/utf8_path.h"\n'
                   '#include "game/cheats.h"\n#include "board/release.h"\n'),
    ("ui/a.cpp", '#include "game/game_settings.h"\n'),
    ("hosts/cli/a.cpp", '#include "game/set_loading.h"\n#include "debug/console.h"\n'),
    ("debug/a.cpp", '#include "session/session.h"\n#include "board/board.h"\n#include "platform/read_file.h"\n'
                    '#include <fstream>\n'),
    ("ui/keys/key_config.cpp", '#include "ui/run/host.h"\n#include "game/input_config.h"\n'
                               '#include "session/session.h"\n#include "platform/clock.h"\n#include <filesystem>\n'),
    ("hosts/cli/console_win32.cpp", '#include "hosts/cli/console.h"\n#include <windows.h>\n#include <io.h>\n'
                                    '#include "ui/playback/state_files.h"\n'),
    ("hosts/sdl/a.cpp", "#include <SDL.h>\n#include <SDL_opengl.h>\n#include \"ui/run/host.h\"\n"),
    ("hosts/linux/a.cpp", '#include <SDL.h>\n#include <imgui.h>\n#include "hosts/sdl/sdl_host.h"\n'
                          '#include "ui/menus/menu_tree.h"\n#ifdef __linux__\n#endif\n  std::fopen("x", "r");\n'),
    ("hosts/win32/a.cpp", '#include <windows.h>\n#include <shellapi.h>\n#include "hosts/sdl/menu_hooks.h"\n'),
    ("hosts/libretro/a.cpp", '#include "session/session.h"\n#include "romset/rom_set.h"\n'
                             '#include "game/game_options.h"\n#include "hosts/libretro/core.h"\n'),
    ("hosts/main.cpp", '#include "hosts/cli/app.h"\n#include "hosts/sdl/frontend.h"\n#include <SDL_main.h>\n'),
    ("hosts/web/a.cpp", '#include <emscripten.h>\n#include "ui/menus/menu_tree.h"\n#include "game/cheats.h"\n'
                        '#include "hosts/web/web_machine.h"\n#include <sys/stat.h>\n'),
]


def self_test():
    failures = []
    for rel, text, words in SELF_TEST_CASES:
        problems = check_file(rel, text)
        if not any(words in p for p in problems):
            failures.append(f"not caught: {rel}: {text.strip()!r} (expected a message with {words!r}, got {problems})")
    for rel, text in SELF_TEST_ALLOWED:
        problems = check_file(rel, text)
        if problems:
            failures.append(f"wrongly refused: {rel}: {text.strip()!r}: {problems}")
    link_cases = [  # (library, its links, allowed links, whether refused)
        ("ui", "vtrn_session;SDL2::SDL2", UI_LINKS_ALLOWED, True),
        ("ui", "vtrn_game;vtrn_session;vtrn_romset;vtrn_platform;ZLIB::ZLIB", UI_LINKS_ALLOWED, False),
        ("core", "ZLIB::ZLIB;vtrn_platform", CORE_LINKS_ALLOWED, True),
        ("core", "ZLIB::ZLIB", CORE_LINKS_ALLOWED, False),
        ("game", "vtrn_session;vtrn_ui", GAME_LINKS_ALLOWED, True),
        ("game", "vtrn_session;vtrn_romset;vtrn_platform", GAME_LINKS_ALLOWED, False),
    ]
    for what, links, allowed, refused in link_cases:
        if bool(check_links(what, links, allowed)) != refused:
            failures.append(f"the {what} library linking {links} is {'not refused' if refused else 'refused'}")
    total = len(SELF_TEST_CASES) + len(SELF_TEST_ALLOWED) + len(link_cases)
    for failure in failures:
        print(failure)
    print(f"self-test: {total - len(failures)} checks passed, {len(failures)} failed")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description="Checks the layering of src/.")
    parser.add_argument("src", nargs="?", help="the src folder")
    parser.add_argument("--core-links", help="the core library's link libraries, separated by commas or semicolons")
    parser.add_argument("--game-links", help="the game library's link libraries, separated by commas or semicolons")
    parser.add_argument("--ui-links", help="the ui library's link libraries, separated by commas or semicolons")
    parser.add_argument("--self-test", action="store_true", help="check that every rule catches a violation")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if args.src is None:
        parser.error("the src folder is needed")
    problems = check_tree(args.src)
    if args.core_links is not None:
        problems += check_links("core", args.core_links, CORE_LINKS_ALLOWED)
    if args.game_links is not None:
        problems += check_links("game", args.game_links, GAME_LINKS_ALLOWED)
    if args.ui_links is not None:
        problems += check_links("ui", args.ui_links, UI_LINKS_ALLOWED)
    for problem in problems:
        print(problem)
    if problems:
        print(f"layering: {len(problems)} problem(s)")
        return 1
    print("layering: every rule holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
