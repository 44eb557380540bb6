#!/usr/bin/env python3
"""The files of the Windows release archive, the same bytes on every run.

  release_files.py text SOURCE TARGET VERSION
      SOURCE (UTF-8, LF) as a text file that Notepad shows on any Windows:
      a byte-order mark, CR LF line ends, @VERSION@ replaced by VERSION.
  release_files.py zip ARCHIVE EPOCH FILE...
      a zip of the FILEs, in the order given, each under its own base name,
      all dated EPOCH (seconds, UTC), with no owner, permission or extra
      field that would change from one machine to the next; a .exe is
      marked executable for the unzip of other systems.
"""
import os
import sys
import time
import zipfile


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


def zip_files(archive, epoch, files):
    # A zip holds local times from 1980 on, to two seconds.
    date_time = time.gmtime(max(int(epoch), 315532800))[:6]
    with zipfile.ZipFile(archive, "w") as z:
        for path in files:
            # Names other than ASCII are stored in UTF-8, with the flag that
            # says so (the zipfile module sets it), which Windows follows.
            # Made on Unix: unzip takes a name of an MS-DOS entry for code
            # page 437 whatever the flag says.
            info = zipfile.ZipInfo(os.path.basename(path), date_time)
            info.create_system = 3
            mode = 0o100755 if path.endswith(".exe") else 0o100644
            info.external_attr = mode << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)


def main(argv):
    if len(argv) == 5 and argv[1] == "text":
        text(argv[2], argv[3], argv[4])
    elif len(argv) >= 5 and argv[1] == "zip":
        zip_files(argv[2], argv[3], argv[4:])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
