#!/usr/bin/env python3
"""Checks which layer of src/ may use which: the includes of every source file, the file I/O and
system conditionals of the emulation core, and what the core library links.

    check_layers.py SRC_DIR [--core-links "LIB;LIB"] [--game-links "LIB;LIB"] [--ui-links "LIB;LIB"]
                                                       exit 0 when every rule holds, 1 otherwise
    check_layers.py --self-test                        proves that each rule catches a violation

Layers: src/cpu and src/board (the core) use nothing but themselves and zlib; src/session uses only
the core (no files, no system calls, no host); src/romset may use the platform layer; src/platform
uses none of our other folders; src/game (this game's tables, its player's choices and opening a
ROM set) uses the session, the ROM set loader and the platform layer: nothing of src/ui or the
hosts, no SDL, ImGui, OpenGL or Windows header, and its library links only those layers; src/ui
uses no SDL, ImGui, OpenGL or Windows header and none of the hosts (app, frontend, libretro) above
it, and its library links only the layers below it. src/libretro (the libretro core, a host like
src/app and src/frontend) uses the layers below the hosts except src/ui: no other host, nothing of
src/ui, no SDL, ImGui or OpenGL. Nothing below the hosts uses a host, and nothing below the game
uses the game.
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


def is_sdl(header):
    return os.path.basename(header).startswith("SDL")


def is_imgui(header):
    return "imgui" in header.lower()


def is_gl(header):
    return header.startswith(("GL/", "OpenGL/")) or header in ("gl.h", "glu.h") or "opengl" in header.lower()


def is_windows(header):
    return header.lower() in ("windows.h", "winbase.h", "windef.h", "shlobj.h", "io.h")


def is_host(header):
    return is_sdl(header) or is_imgui(header) or is_gl(header) or is_windows(header)


def is_our_folder(header, folders):
    return header.split("/", 1)[0] in folders and "/" in header


# Headers through which a program reaches files or the operating system.
CORE_SYSTEM_HEADERS = {"fstream", "filesystem", "unistd.h", "fcntl.h", "io.h", "windows.h", "dirent.h"}
# File calls of the C library; the core may print (<cstdio>) but never open a file.
CORE_FILE_CALLS = re.compile(r"\b(fopen|_wfopen|freopen|tmpfile|fread|fwrite|fclose|fseek|_wopen|open|creat)\s*\(")
SYSTEM_CONDITIONAL = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b(_WIN32|_WIN64|__linux__|__unix__|__APPLE__|_MSC_VER|__MINGW32__)\b")


# Headers of the core's own units: only their folder includes them (and the tests of those units).
CORE_INTERNAL_HEADERS = {"board/board_internal.h": "board", "board/video.h": "board", "cpu/z80_ops.h": "cpu"}


def strip_comments(line):
    return line.split("//", 1)[0]


# The host folders under the names the rules below give them.
HOST_FOLDERS = {"hosts/cli": "app", "hosts/sdl": "frontend", "hosts/linux": "frontend", "hosts/win32": "frontend",
                "hosts/libretro": "libretro", "hosts/main.cpp": "app"}


def rule_name(path):
    """The rules' name for a path below src/: its first folder, a host folder by its kind."""
    for folder, name in HOST_FOLDERS.items():
        if path == folder or path.startswith(folder + "/"):
            return name + path[len(folder):]
    return path


def check_file(rel, text):
    """Returns the broken rules of one file (rel: its path below src/, with forward slashes)."""
    layer = rule_name(rel).split("/", 1)[0]
    problems = []
    for number, line in enumerate(text.splitlines(), 1):
        where = f"src/{rel}:{number}"
        match = INCLUDE.match(line)
        header = rule_name(match.group(1)) if match else None
        if header is not None:
            owner = CORE_INTERNAL_HEADERS.get(header)
            if owner is not None and layer != owner:
                problems.append(f"{where}: {header} is internal to src/{owner}; the board's public header is "
                                "board/board.h")
            if layer in ("board", "cpu", "romset"):
                if is_our_folder(header, {"app", "frontend", "ui", "session", "debug", "libretro", "game"}):
                    problems.append(f"{where}: the emulation core includes {header} (session, debug, game, app, "
                                    "frontend "
                                    "and ui are above it)")
                elif is_host(header):
                    problems.append(f"{where}: the emulation core includes the host header {header}")
            if layer == "session":
                if is_our_folder(header, {"app", "frontend", "ui", "platform", "romset", "debug", "libretro",
                                          "game"}):
                    problems.append(f"{where}: the session includes {header}; it uses only the board and the CPU")
                elif is_host(header):
                    problems.append(f"{where}: the session includes the host header {header}")
            if layer in ("board", "cpu", "session"):
                if is_our_folder(header, {"platform", "romset"}) and layer != "session":
                    problems.append(f"{where}: the board and CPU include {header}; they do no file or system calls")
                elif header in CORE_SYSTEM_HEADERS or header.startswith("sys/"):
                    problems.append(f"{where}: the board and CPU include {header}; file I/O belongs outside the core")
            if layer == "debug":
                if is_host(header):
                    problems.append(f"{where}: src/debug includes the host header {header}; its windows belong to "
                                    "the hosts")
                elif is_our_folder(header, {"ui", "game", "app", "frontend", "libretro"}):
                    problems.append(f"{where}: src/debug includes {header}; the debugger's model sits below them")
            if layer == "platform" and is_our_folder(header, {"board", "cpu", "romset", "ui", "frontend", "app",
                                                              "debug", "libretro", "game", "session"}):
                problems.append(f"{where}: the platform layer includes {header}; it uses none of our other folders")
            if layer == "game":
                if is_host(header):
                    problems.append(f"{where}: src/game includes {header}; SDL, ImGui, OpenGL and Windows belong to "
                                    "the hosts")
                elif is_our_folder(header, {"ui", "app", "frontend", "libretro"}):
                    problems.append(f"{where}: src/game includes {header}; the ui and the hosts are above the game "
                                    "(it uses the session, the ROM sets and the platform layer)")
            if layer == "ui":
                if is_host(header):
                    problems.append(f"{where}: src/ui includes {header}; SDL, ImGui, OpenGL and Windows belong to "
                                    "the hosts (src/frontend)")
                elif is_our_folder(header, {"app", "frontend", "libretro"}):
                    problems.append(f"{where}: src/ui includes {header}; the hosts are above it (reach them "
                                    "through ui/host.h)")
            if layer == "libretro":
                if is_our_folder(header, {"app", "frontend"}):
                    problems.append(f"{where}: the libretro core includes {header}; it uses no other host")
                elif is_our_folder(header, {"ui"}):
                    problems.append(f"{where}: the libretro core includes {header}; what it shares with the "
                                    "desktop programs is in src/game")
                elif is_sdl(header) or is_imgui(header) or is_gl(header):
                    problems.append(f"{where}: the libretro core includes the host header {header}")
        elif layer in ("board", "cpu", "session"):
            if SYSTEM_CONDITIONAL.match(line):
                problems.append(f"{where}: the board and CPU have no code for one operating system")
            elif CORE_FILE_CALLS.search(strip_comments(line)):
                problems.append(f"{where}: the board and CPU open, read or write files")
    return problems



def check_tree(src):
    problems = []
    seen = {}
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            seen[rel] = text
            problems += check_file(rel, text)
    return problems


def check_core_links(links):
    items = [item for item in re.split(r"[;,]", links) if item]
    return [f"the core library links {item}; it may link only {', '.join(sorted(CORE_LINKS_ALLOWED))}"
            for item in items if item not in CORE_LINKS_ALLOWED]


def check_links(library, links, allowed):
    items = [item for item in re.split(r"[;,]", links) if item]
    return [f"the {library} library links {item}; it may link only {', '.join(sorted(allowed))}"
            for item in items if item not in allowed]


def check_ui_links(links):
    return check_links("ui", links, UI_LINKS_ALLOWED)


def check_game_links(links):
    return check_links("game", links, GAME_LINKS_ALLOWED)


# One violation per rule, each of which must be reported: (file below src/, its text, words of the message).
SELF_TEST_CASES = [
    ("board/a.cpp", '#include "debug/debugger.h"\n', "are above it"),
    ("session/a.cpp", '#include "debug/debugger.h"\n', "uses only the board and the CPU"),
    ("debug/a.cpp", "#include <imgui.h>\n", "its windows belong to the hosts"),
    ("debug/a.cpp", '#include "ui/settings/settings.h"\n', "the debugger's model sits below them"),
    ("board/a.cpp", '#include "ui/settings.h"\n', "are above it"),
    ("cpu/a.cpp", '#include "frontend/video.h"\n', "are above it"),
    ("romset/a.cpp", '#include "app/app.h"\n', "are above it"),
    ("romset/a.cpp", "#include <SDL.h>\n", "host header SDL.h"),
    ("board/a.h", "#include <imgui.h>\n", "host header imgui.h"),
    ("cpu/a.cpp", "#include <GL/gl.h>\n", "host header GL/gl.h"),
    ("board/a.cpp", "#include <windows.h>\n", "host header windows.h"),
    ("board/a.cpp", '#include "platform/read_file.h"\n', "no file or system calls"),
    ("cpu/a.cpp", "#include <fstream>\n", "file I/O belongs outside"),
    ("board/a.cpp", "#include <unistd.h>\n", "file I/O belongs outside"),
    ("board/a.cpp", "#include <sys/stat.h>\n", "file I/O belongs outside"),
    ("board/a.cpp", "#ifdef _WIN32\n#endif\n", "no code for one operating system"),
    ("cpu/a.cpp", "#if defined(__linux__)\n#endif\n", "no code for one operating system"),
    ("board/a.cpp", '  std::FILE* f = std::fopen("x", "rb");\n', "open, read or write files"),
    ("board/a.cpp", '#include "session/session.h"\n', "are above it"),
    ("session/a.cpp", '#include "platform/read_file.h"\n', "uses only the board and the CPU"),
    ("session/a.cpp", '#include "ui/settings.h"\n', "uses only the board and the CPU"),
    ("session/a.cpp", '#include "romset/rom_set.h"\n', "uses only the board and the CPU"),
    ("session/a.h", "#include <SDL.h>\n", "session includes the host header"),
    ("session/a.cpp", "#include <fstream>\n", "file I/O belongs outside"),
    ("session/a.cpp", "#ifdef _WIN32\n#endif\n", "no code for one operating system"),
    ("platform/a.cpp", '#include "board/board.h"\n', "none of our other folders"),
    ("platform/a.cpp", '#include "ui/settings.h"\n', "none of our other folders"),
    ("platform/a.cpp", '#include "app/app.h"\n', "none of our other folders"),
    ("ui/a.cpp", "#include <SDL.h>\n", "belong to the hosts"),
    ("ui/a.cpp", '#include "imgui.h"\n', "belong to the hosts"),
    ("ui/a.cpp", "#include <windows.h>\n", "belong to the hosts"),
    ("ui/a.cpp", '#include "frontend/sdl_host.h"\n', "the hosts are above it"),
    ("ui/a.cpp", '#include "app/app.h"\n', "the hosts are above it"),
    ("ui/a.cpp", '#include "libretro/core.h"\n', "the hosts are above it"),
    ("session/a.cpp", '#include "libretro/core.h"\n', "uses only the board and the CPU"),
    ("board/a.cpp", '#include "libretro/core.h"\n', "are above it"),
    ("platform/a.cpp", '#include "libretro/core.h"\n', "none of our other folders"),
    ("libretro/a.cpp", '#include "app/headless.h"\n', "uses no other host"),
    ("libretro/a.cpp", '#include "frontend/video.h"\n', "uses no other host"),
    ("libretro/a.cpp", "#include <SDL.h>\n", "libretro core includes the host header"),
    ("libretro/a.cpp", "#include <GL/gl.h>\n", "libretro core includes the host header"),
    ("libretro/a.cpp", '#include "ui/settings/settings.h"\n', "what it shares with the desktop programs"),
    ("game/a.cpp", '#include "ui/settings/settings.h"\n', "the ui and the hosts are above the game"),
    ("game/a.h", '#include "ui/menus/menu_ids.h"\n', "the ui and the hosts are above the game"),
    ("game/a.cpp", '#include "hosts/libretro/core.h"\n', "the ui and the hosts are above the game"),
    ("game/a.cpp", '#include "hosts/cli/app.h"\n', "the ui and the hosts are above the game"),
    ("game/a.cpp", "#include <SDL.h>\n", "src/game includes SDL.h"),
    ("game/a.cpp", "#include <windows.h>\n", "src/game includes windows.h"),
    ("board/a.cpp", '#include "game/cheats.h"\n', "are above it"),
    ("romset/a.cpp", '#include "game/game_options.h"\n', "are above it"),
    ("session/a.cpp", '#include "game/cheats.h"\n', "uses only the board and the CPU"),
    ("platform/a.cpp", '#include "game/set_loading.h"\n', "none of our other folders"),
    ("romset/a.cpp", '#include "board/board_internal.h"\n', "internal to src/board"),
    ("ui/a.cpp", '#include "board/video.h"\n', "internal to src/board"),
    ("board/a.cpp", '#include "cpu/z80_ops.h"\n', "internal to src/cpu"),
]

# What each rule must let through.
SELF_TEST_ALLOWED = [
    ("board/a.cpp", "#include <cstdio>\n  std::fprintf(stderr, \"x\");\n"),
    ("board/a.cpp", "#include <zlib.h>\n#include \"cpu/z80.h\"\n  // fopen( in a comment\n"),
    ("board/a.cpp", '#include "board/board_internal.h"\n#include "board/video.h"\n'),
    ("cpu/a.cpp", '#include "cpu/z80_ops.h"\n'),
    ("romset/a.cpp", '#include "platform/read_file.h"\n'),
    ("session/a.cpp", '#include "board/board.h"\n#include "session/input_log.h"\n#include <zlib.h>\n'),
    ("frontend/a.cpp", "#include <SDL.h>\n#include <imgui.h>\n"),
    ("ui/key_config.cpp", '#include "ui/host.h"\n#include "session/session.h"\n#include "platform/clock.h"\n'),
    ("libretro/a.cpp", '#include "session/session.h"\n#include "romset/rom_set.h"\n#include "game/game_options.h"\n'),
    ("game/a.cpp", '#include "session/session.h"\n#include "romset/rom_set.h"\n#include "platform/utf8_path.h"\n'
                   '#include "game/cheats.h"\n#include "board/release.h"\n'),
    ("ui/a.cpp", '#include "game/game_settings.h"\n'),
    ("hosts/cli/a.cpp", '#include "game/set_loading.h"\n'),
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
    if not check_ui_links("vtrn_session;SDL2::SDL2"):
        failures.append("a ui library linking SDL is not reported")
    if check_ui_links("vtrn_session;vtrn_romset;vtrn_platform;ZLIB::ZLIB"):
        failures.append("a ui library linking only the lower layers is refused")
    if not check_core_links("ZLIB::ZLIB;vtrn_platform"):
        failures.append("a core library linking vtrn_platform is not reported")
    if check_core_links("ZLIB::ZLIB"):
        failures.append("a core library linking only zlib is refused")
    if not check_game_links("vtrn_session;vtrn_ui"):
        failures.append("a game library linking the ui library is not reported")
    if check_game_links("vtrn_session;vtrn_romset;vtrn_platform"):
        failures.append("a game library linking only the session, ROM sets and platform is refused")
    for failure in failures:
        print(failure)
    print(f"self-test: {len(SELF_TEST_CASES) + len(SELF_TEST_ALLOWED) + 6 - len(failures)} checks passed, "
          f"{len(failures)} failed")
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
        problems += check_core_links(args.core_links)
    if args.game_links is not None:
        problems += check_game_links(args.game_links)
    if args.ui_links is not None:
        problems += check_ui_links(args.ui_links)
    for problem in problems:
        print(problem)
    if problems:
        print(f"layering: {len(problems)} problem(s)")
        return 1
    print("layering: every rule holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
