#!/usr/bin/env python3
"""The files of the release archives, the same bytes on every run.

  release_files.py text SOURCE TARGET VERSION
      SOURCE (UTF-8, LF) as a text file that Notepad shows on any Windows:
      a byte-order mark, CR LF line ends, @VERSION@ replaced by VERSION.
  release_files.py manual SOURCE TARGET
      the Linux archive's manual page from the one the build made
      (SOURCE): the lines between '.\\" {cmake-install' and
      '.\\" }cmake-install', which name the paths of cmake --install, are
      left out, and those between '.\\" {release-archive' and
      '.\\" }release-archive', which name the archive's folder and what its
      install-desktop-entry.sh installs, are taken out of their comments.
  release_files.py zip ARCHIVE EPOCH FOLDER FILE...
      a zip of the FILEs, in the order given, each under FOLDER/ and its
      own base name, all dated EPOCH (seconds, UTC), with no owner,
      permission or field that would change from one machine to the next;
      a .exe and a .com are marked executable for the unzip of other
      systems.  A name
      other than ASCII is UTF-8 with the flag that says so, and is named
      again in an Info-ZIP Unicode Path field for the extractors that read
      that one.
"""
import os
import struct
import sys
import time
import zipfile
import zlib

UNICODE_PATH = 0x7075  # the Info-ZIP Unicode Path extra field


def text(source, target, version):
    with open(source, encoding="utf-8") as f:
        content = f.read()
    if content.startswith("\ufeff"):
        content = content[1:]
    content = content.replace("@VERSION@", version).replace("\r\n", "\n")
    if not content.endswith("\n"):
        content += "\n"
    with open(target, "wb") as f:
        f.write(b"\xef\xbb\xbf" + content.replace("\n", "\r\n").encode("utf-8"))


def manual(source, target):
    with open(source, encoding="utf-8") as f:
        lines = f.read().split("\n")
    result, block, blocks = [], None, {"cmake-install": 0, "release-archive": 0}
    for line in lines:
        marker = line[len('.\\" '):] if line.startswith('.\\" ') else ""
        if marker[1:] in blocks and marker[:1] in "{}":
            if (marker[0] == "{") != (block is None) or (block and block != marker[1:]):
                raise SystemExit("%s: %s out of place" % (source, line))
            block = marker[1:] if marker[0] == "{" else None
            blocks[marker[1:]] += marker[0] == "{"
        elif block == "release-archive":
            if not line.startswith('.\\"'):
                raise SystemExit("%s: not a comment in a release-archive block: %s" % (source, line))
            result.append(line[len('.\\"'):])
        elif block is None:
            result.append(line)
    if block or not blocks["cmake-install"] or not blocks["release-archive"]:
        raise SystemExit("%s: the cmake-install and release-archive blocks are missing or open" % source)
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(result))


def unicode_path_field(name):
    """The Unicode Path field of NAME: its version, the CRC-32 of the name
    as the entry's header holds it (UTF-8 here too), and the UTF-8 name."""
    utf8 = name.encode("utf-8")
    body = struct.pack("<BI", 1, zlib.crc32(utf8)) + utf8
    return struct.pack("<HH", UNICODE_PATH, len(body)) + body


def zip_files(archive, epoch, folder, files):
    # A zip holds local times from 1980 on, to two seconds.
    date_time = time.gmtime(max(int(epoch), 315532800))[:6]
    with zipfile.ZipFile(archive, "w") as z:
        for directory in [folder + "/"]:
            info = zipfile.ZipInfo(directory, date_time)
            info.create_system = 3
            info.external_attr = (0o40755 << 16) | 0x10
            z.writestr(info, b"")
        for path in files:
            # Names other than ASCII are stored in UTF-8, with the flag that
            # says so (the zipfile module sets it), which Windows follows.
            # Made on Unix: unzip takes a name of an MS-DOS entry for code
            # page 437 whatever the flag says.
            name = folder + "/" + os.path.basename(path)
            info = zipfile.ZipInfo(name, date_time)
            if not name.isascii():
                info.extra = unicode_path_field(name)
            info.create_system = 3
            mode = 0o100755 if path.endswith((".exe", ".com")) else 0o100644
            info.external_attr = mode << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)


def main(argv):
    if len(argv) == 5 and argv[1] == "text":
        text(argv[2], argv[3], argv[4])
    elif len(argv) == 4 and argv[1] == "manual":
        manual(argv[2], argv[3])
    elif len(argv) >= 6 and argv[1] == "zip":
        zip_files(argv[2], argv[3], argv[4], argv[5:])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
