#!/usr/bin/env python3
"""The Windows installer under Wine, silent, as an administrator's script runs it: it puts the
program and its uninstaller into the game's folder, a shortcut into the start menu of all users
and the entry of "Apps & Features" into the 64-bit registry; its silent uninstall takes exactly
that away again and leaves the game's own files as they were.

It also registers the level files' kind for the machine (name, icon, Explorer's thumbnails),
and where .KVR belongs to another program only the thumbnails; the uninstall removes exactly
that. After the install, tst_thumbnailprovider.exe (ZIZORAVIR_THUMBNAIL_TEST) asks the
registered thumbnails for pictures of the examples (ZIZORAVIR_EXAMPLES) and of odd files.

usage: test_installer.py [--prefix-cache DIR] ZizorAvir-1.00-setup.exe [CASE...]
cases: into_game_folder, into_new_folder, beside_another_program, beside_other_thumbnails
DISPLAY: the X server for Wine (an Xvfb of the caller's); without it the test starts its own.
If Zizoravir.exe lies beside the installer, the installed program must be that very file.
"""

import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winetest  # noqa: E402
from winetest import log  # noqa: E402

UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZizorAvir"
UNINSTALLER = "Zizoravir-Deinstallation.exe"
START_MENU = ("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", "ZizorAvir")
SHORTCUT = "ZizorAvir.lnk"
THUMBNAILS = "zizoravir-thumbnails.dll"
CLASSES = "Software\\Classes"
PROGID = "ZizorAvir.KVR"
PROVIDER = "{09A73E7C-1F1F-4535-927F-9F5AAE1F0BEA}"
HANDLER = "ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}"
# Every key the installer may make for the file kind, below HKLM.
KIND_KEYS = [CLASSES + "\\" + PROGID, CLASSES + "\\CLSID\\" + PROVIDER,
             CLASSES + "\\SystemFileAssociations\\.KVR"]
# The kind of another program that owned .KVR first, and another program's thumbnails.
OTHER_PROGID = "Kavro.Raum"
OTHER_PROVIDER = "{5C2D1B8E-7A43-4F0B-9E61-3D8A0C4B2F17}"


# --- Wine's registry files --------------------------------------------------------------------


def _unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            if nxt == "x":  # \xHHHH: a character beyond ASCII, up to four hex digits
                end = i + 2
                while end < len(text) and end < i + 6 and text[end] in "0123456789abcdefABCDEF":
                    end += 1
                out.append(chr(int(text[i + 2:end], 16)))
                i = end
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(nxt, nxt))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def registry_key(text, key):
    """The values of one key in a Wine registry file (system.reg, user.reg), or None: string
    values as str, DWORDs as int."""
    header = "[" + key.replace("\\", "\\\\") + "]"
    lines = text.splitlines()
    for index, line in enumerate(lines):
        if line.split(" ")[0] == header or line == header:
            break
    else:
        return None
    values = {}
    for line in lines[index + 1:]:
        if not line.strip() or line.startswith("["):
            break
        if line.startswith("@="):  # the key's default value
            name, value = "", line[2:]
        elif line.startswith('"'):
            # "name"=value, the name's quotes and backslashes escaped.
            end = 1
            while line[end] != '"':
                end += 2 if line[end] == "\\" else 1
            name, value = _unescape(line[1:end]), line[end + 2:]
        else:
            continue
        if value.startswith('"') and value.endswith('"'):
            values[name] = _unescape(value[1:-1])
        elif value.startswith("dword:"):
            values[name] = int(value[6:], 16)
        else:
            values[name] = value
    return values


def keys_below(text, key):
    """The names of key and every key below it in a Wine registry file (case ignored)."""
    header = "[" + key.replace("\\", "\\\\").lower()
    return [line.split("]")[0][1:].replace("\\\\", "\\") for line in text.splitlines()
            if line.lower().startswith(header + "]") or line.lower().startswith(header + "\\\\")]


def kind_keys(text):
    return [name for key in KIND_KEYS for name in keys_below(text, key)]


def uninstall_keys(text):
    """Every key of the file that names the program's uninstall entry (64- or 32-bit view)."""
    return [line.split("]")[0] + "]" for line in text.splitlines()
            if line.startswith("[") and "Uninstall\\\\ZizorAvir]" in line]


# --- Shell links ------------------------------------------------------------------------------


def read_shortcut(path):
    """What a .lnk file says: its target (LinkInfo's local path), working folder, arguments,
    icon, description and show command."""
    with open(path, "rb") as file:
        data = file.read()
    assert len(data) >= 76 and struct.unpack_from("<I", data, 0)[0] == 0x4C, "no shell link"
    assert data[4:20] == bytes.fromhex("0114020000000000c000000000000046"), "wrong link CLSID"
    flags, = struct.unpack_from("<I", data, 0x14)
    show, = struct.unpack_from("<I", data, 0x3C)
    offset = 76
    if flags & 0x1:  # HasLinkTargetIDList
        size, = struct.unpack_from("<H", data, offset)
        offset += 2 + size
    link = {"show": show, "target": None}
    if flags & 0x2:  # HasLinkInfo
        size, header, info_flags, _, base = struct.unpack_from("<IIIII", data, offset)
        if info_flags & 0x1:  # VolumeIDAndLocalBasePath
            start = offset + base
            link["target"] = data[start:data.index(b"\0", start)].decode("cp1252")
        offset += size
    unicode = bool(flags & 0x80)
    for bit, name in ((0x4, "description"), (0x8, "relative"), (0x10, "folder"),
                      (0x20, "arguments"), (0x40, "icon")):
        if not flags & bit:
            continue
        count, = struct.unpack_from("<H", data, offset)
        offset += 2
        width = 2 if unicode else 1
        raw = data[offset:offset + count * width]
        offset += count * width
        link[name] = raw.decode("utf-16-le" if unicode else "cp1252").rstrip("\0")
    return link


# --- The cases --------------------------------------------------------------------------------


def unix_path(prefix, windows):
    """The Unix path of a C:\\ path in the prefix."""
    assert windows[:3].upper() == "C:\\", windows
    return os.path.join(prefix.drive_c, *windows[3:].split("\\"))


def check_program_file(path, installer):
    with open(path, "rb") as file:
        data = file.read()
    assert data[:2] == b"MZ", "%s is no Windows program" % path
    pe, = struct.unpack_from("<I", data, 0x3C)
    assert data[pe:pe + 4] == b"PE\0\0", "%s has no PE header" % path
    machine, = struct.unpack_from("<H", data, pe + 4)
    assert machine == 0x8664, "%s is not for x64 (machine 0x%04x)" % (path, machine)
    beside = os.path.join(os.path.dirname(installer), "Zizoravir.exe")
    if os.path.basename(path) == "Zizoravir.exe" and os.path.isfile(beside):
        with open(beside, "rb") as file:
            assert file.read() == data, (
                "the installed program differs from %s: is the installer older than the "
                "program? (scripts/windows.sh makes both)" % beside)


def odd_levels(folder):
    """The examples and odd level files in folder: none, walls on the start cells, broken
    bytes, and one of 64 MiB + 1 byte (sparse), which gets no picture."""
    examples = os.environ.get("ZIZORAVIR_EXAMPLES")
    assert examples and os.path.isdir(examples), "ZIZORAVIR_EXAMPLES names no folder"
    os.makedirs(folder)
    for name in sorted(os.listdir(examples)):
        if name.upper().endswith(".KVR"):
            shutil.copy(os.path.join(examples, name), folder)
    files = {"LEER.KVR": b"", "START.KVR": b"1\r2\r3\r4\r\r\n",
             "KAPUTT.KVR": b"4\r21x\r+007.00\r\0\xff,,400\t33.5\r0399\n-5\r12"}
    for name, content in files.items():
        with open(os.path.join(folder, name), "wb") as file:
            file.write(content)
    with open(os.path.join(folder, "GROSS.KVR"), "wb") as file:
        file.write(b"4\r")
        file.truncate((64 << 20) + 1)


def check_thumbnails(prefix, session_folder):
    """Runs tst_thumbnailprovider.exe in the prefix against the registered thumbnails."""
    program = os.environ.get("ZIZORAVIR_THUMBNAIL_TEST")
    assert program and os.path.isfile(program), "ZIZORAVIR_THUMBNAIL_TEST names no program"
    levels = os.path.join(session_folder, "levels")
    odd_levels(levels)
    env = dict(prefix.env, ZIZORAVIR_THUMBNAIL_LEVELS=winetest.windows_path(levels))
    # A Windows program's standard output does not reach Wine's: QtTest writes a report file.
    report = os.path.join(session_folder, "thumbnails-report.txt")
    result = winetest.run(["wine", program, "-o", winetest.windows_path(report) + ",txt"], 180,
                          env=env, cwd=session_folder, check=False)
    output = result.stdout.decode(errors="replace")
    if os.path.isfile(report):
        with open(report, encoding="utf-8", errors="replace") as file:
            output += file.read()
    log("tst_thumbnailprovider:", output.strip().splitlines()[-2:] if output.strip() else "")
    assert result.returncode == 0, "tst_thumbnailprovider failed:\n" + output
    assert "Totals:" in output and " 0 failed" in output, output


def registry_values(text, key):
    return registry_key(text, key) or {}


def check_kind(system, folder, other_program, other_handler):
    """The kind's keys after the install: the thumbnails always (but where another program's
    are registered for .KVR already), name and icon unless .KVR belongs to another program,
    whose association is then as it was."""
    provider = registry_values(system, CLASSES + "\\CLSID\\" + PROVIDER + "\\InprocServer32")
    assert provider.get("") == folder + "\\" + THUMBNAILS, provider
    assert provider.get("ThreadingModel") == "Apartment", provider
    handler = registry_values(system, CLASSES + "\\SystemFileAssociations\\.KVR\\" + HANDLER)
    assert handler.get("") == (OTHER_PROVIDER if other_handler else PROVIDER), handler
    extension = registry_values(system, CLASSES + "\\.KVR")
    if other_program:
        assert extension == {"": OTHER_PROGID}, extension
        assert not keys_below(system, CLASSES + "\\" + PROGID), "the kind was made for .KVR"
        return
    assert extension.get("") == PROGID, extension
    kind = registry_values(system, CLASSES + "\\" + PROGID)
    # The umlauts as the installer's script has them, in UTF-8.
    assert kind.get("") == "R\u00e4ume f\u00fcr Kavro 1.00", kind
    icon = registry_values(system, CLASSES + "\\" + PROGID + "\\DefaultIcon")
    assert icon.get("") == '"%s\\Zizoravir.exe",0' % folder, icon
    assert registry_values(system, CLASSES + "\\" + PROGID + "\\" + HANDLER).get("") == PROVIDER
    # No verb: the program opens no file named on its command line.
    assert not keys_below(system, CLASSES + "\\" + PROGID + "\\shell"), "a verb is registered"


def install_and_uninstall(installer, cache, folder, game_files, thumbnails=False,
                          other_program=False, other_handler=False):
    """Installs silently into folder (a C:\\ path; game_files, name -> bytes, are put there
    first), checks what the installation left, uninstalls silently and checks that only the
    game's files stay (and the folder only if they are there). thumbnails: asks the installed
    thumbnails for pictures; other_program: .KVR belongs to another program first;
    other_handler: and that program's thumbnails are registered for .KVR."""
    with winetest.Session(cache) as session:
        prefix = session.prefix
        if other_program:
            prefix.wine("reg", "add", "HKLM\\Software\\Classes\\.KVR", "/ve", "/d",
                        OTHER_PROGID, "/f")
        if other_handler:
            prefix.wine("reg", "add", "HKLM\\" + CLASSES + "\\SystemFileAssociations\\.KVR\\"
                        + HANDLER, "/ve", "/d", OTHER_PROVIDER, "/f")
        prefix.wait_idle()
        system_before = prefix.registry("system.reg")
        theirs = kind_keys(system_before)
        assert theirs == ([] if not other_handler else keys_below(
            system_before, CLASSES + "\\SystemFileAssociations\\.KVR")), theirs
        target = unix_path(prefix, folder)
        if game_files:
            os.makedirs(target)
            for name, content in game_files.items():
                with open(os.path.join(target, name), "wb") as file:
                    file.write(content)
        else:
            assert not os.path.exists(target)
        shortcut_folder = os.path.join(prefix.drive_c, *START_MENU)
        assert not os.path.exists(shortcut_folder)
        assert not uninstall_keys(prefix.registry("system.reg"))

        # /D= comes last and unquoted, even with blanks in it: as words of their own, Wine
        # joins them with blanks and without quotes into the installer's command line.
        result = prefix.wine(installer, "/S", *("/D=" + folder).split(" "), timeout=180,
                             check=False)
        assert result.returncode == 0, "the installer ended with %d:\n%s" % (
            result.returncode, result.stdout.decode(errors="replace"))
        prefix.wait_idle()
        log("installed into", folder)

        assert sorted(os.listdir(target)) == sorted(
            list(game_files) + ["Zizoravir.exe", THUMBNAILS, UNINSTALLER]), os.listdir(target)
        for name, content in game_files.items():
            with open(os.path.join(target, name), "rb") as file:
                assert file.read() == content, "the installer changed " + name
        check_program_file(os.path.join(target, "Zizoravir.exe"), installer)
        check_program_file(os.path.join(target, UNINSTALLER), installer)
        check_program_file(os.path.join(target, THUMBNAILS), installer)

        assert os.listdir(shortcut_folder) == [SHORTCUT], os.listdir(shortcut_folder)
        link = read_shortcut(os.path.join(shortcut_folder, SHORTCUT))
        log("shortcut", link)
        assert link["target"] == folder + "\\Zizoravir.exe", link
        # It starts the program in the game's folder, where DATEN.DAT is.
        assert link.get("folder") == folder, link
        assert link["show"] == 1, "not SW_SHOWNORMAL: %s" % link
        assert not link.get("arguments"), link

        system = prefix.registry("system.reg")
        # The 64-bit view only: no Wow6432Node copy.
        assert uninstall_keys(system) == ["[" + UNINSTALL_KEY.replace("\\", "\\\\") + "]"], \
            uninstall_keys(system)
        values = registry_key(system, UNINSTALL_KEY)
        log("uninstall key", values)
        uninstaller = folder + "\\" + UNINSTALLER
        expected = {
            "DisplayName": "ZizorAvir 1.00",
            "DisplayVersion": "1.00",
            "DisplayIcon": '"%s\\Zizoravir.exe",0' % folder,
            "InstallLocation": folder,
            "UninstallString": '"%s"' % uninstaller,
            "QuietUninstallString": '"%s" /S' % uninstaller,
        }
        for name, value in expected.items():
            assert values.get(name) == value, "%s is %r, not %r" % (name, values.get(name),
                                                                    value)
        assert isinstance(values.get("Publisher"), str) and values["Publisher"].strip(), values

        check_kind(system, folder, other_program, other_handler)
        if thumbnails:
            check_thumbnails(prefix, session.folder)

        # What "Apps & Features" runs to uninstall silently: the quiet string as it stands. The
        # uninstaller copies itself away and returns at once; wineserver -w waits for the copy.
        quiet = values["QuietUninstallString"]
        assert quiet.startswith('"')
        program, arguments = quiet[1:].split('"', 1)
        result = prefix.wine(program, *arguments.split(), timeout=120, check=False)
        assert result.returncode == 0, "the uninstaller ended with %d" % result.returncode
        prefix.wait_idle()
        log("uninstalled")

        if game_files:
            assert sorted(os.listdir(target)) == sorted(game_files), os.listdir(target)
            for name, content in game_files.items():
                with open(os.path.join(target, name), "rb") as file:
                    assert file.read() == content, "the uninstaller changed " + name
        else:
            assert not os.path.exists(target), "the uninstaller left %s: %s" % (
                folder, os.listdir(target))
        assert not os.path.exists(shortcut_folder), "the start menu's ZizorAvir folder is left"
        system = prefix.registry("system.reg")
        assert not uninstall_keys(system), "the uninstall key is left"
        assert kind_keys(system) == theirs, "the uninstaller left %s" % kind_keys(system)
        for key in [CLASSES + "\\.KVR"] + theirs:
            assert registry_values(system, key) == registry_values(system_before, key), (
                "the uninstaller changed " + key)
        if not other_program:
            assert not keys_below(system, CLASSES + "\\.KVR"), "the uninstaller left .KVR"


def into_game_folder(installer, cache):
    with winetest.watchdog(420, "into_game_folder"):
        install_and_uninstall(installer, cache, "C:\\Kavro", {
            "DATEN.DAT": winetest.factory_level_list(),
            "RAUM1.KVR": winetest.level_bytes([4, 21, 400]),
        }, thumbnails=True)


def into_new_folder(installer, cache):
    with winetest.watchdog(420, "into_new_folder"):
        install_and_uninstall(installer, cache, "C:\\Spiele\\Kavro Neu", {})


def beside_another_program(installer, cache):
    with winetest.watchdog(420, "beside_another_program"):
        install_and_uninstall(installer, cache, "C:\\Kavro", {
            "DATEN.DAT": winetest.factory_level_list(),
        }, thumbnails=True, other_program=True)


def beside_other_thumbnails(installer, cache):
    with winetest.watchdog(420, "beside_other_thumbnails"):
        install_and_uninstall(installer, cache, "C:\\Kavro", {}, other_program=True,
                              other_handler=True)


if __name__ == "__main__":
    sys.exit(winetest.main({"into_game_folder": into_game_folder,
                            "into_new_folder": into_new_folder,
                            "beside_another_program": beside_another_program,
                            "beside_other_thumbnails": beside_other_thumbnails}, sys.argv))
