#!/usr/bin/env python3
"""The build record of a release: what the build read, as Debian packages.

  build_record.py files TRACE EXCLUDE...
      the files that the build traced in TRACE read or ran, one a line:
      every file opened and every program started (a script's interpreter
      too), with the links that led to it; not those under an EXCLUDE
      folder (the build's own tree), in /proc, /sys, /dev or /run, nor
      folders.  TRACE is the output of
        strace -f -qq -z -y -xx -e trace=execve,open,openat,openat2 -o TRACE
  build_record.py packages [--why] FILE...
      "package (= version)" of every Debian package that holds one of the
      FILEs, or a link on the way to one (FILEs read from standard input,
      one a line, when FILE is -), sorted; with --why, each FILE then its
      packages, or "(no package)".
  build_record.py fields FILE...
      the record's fields that describe the build machine (FILE... as for
      packages: the files the build read): Build-Architecture, the
      distribution, suite and release, Archive-Date (the point in time of
      Debian's archive that holds every recorded version, as
      snapshot.debian.org names it), Archives, Not-In-Archive, Alternatives
      and Build-Environment.
  build_record.py compare REFERENCE RECORD
      names every package, alternative and machine field whose value in
      RECORD differs from REFERENCE's; the status is 1 when any does.

A file is mapped to its package by dpkg-query -S, for the name it was
opened by and each link on the way to the file itself (a link and its
target may come from two packages; a link through /etc/alternatives
records the alternative's choice).  /usr is merged on Debian 12 while
packages still name /bin, /lib, ...: both spellings are asked for.  A
compiled Python module (__pycache__/NAME.*.pyc) stands for its source.
"""
import datetime
import email.utils
import glob
import os
import re
import subprocess
import sys

MERGED = ("bin", "sbin", "lib", "lib32", "lib64", "libx32")
SYSTEM = ("/proc", "/sys", "/dev", "/run")
ALTERNATIVES = "/etc/alternatives"
ALTERNATIVES_DB = "/var/lib/dpkg/alternatives"
APT_LISTS = "/var/lib/apt/lists"

CALL = re.compile(r"^(\d+)\s+(execve|open|openat|openat2)\((.*)$")
RESUMED = re.compile(r"^(\d+)\s+<\.\.\. (execve|open|openat|openat2) resumed>(.*)$")
STRING = re.compile(r'"((?:\\x[0-9a-f]{2})*)"')
ANNOTATED = re.compile(r"<((?:\\x[0-9a-f]{2})*)>")


def unhex(text):
    return bytes.fromhex(text.replace("\\x", "")).decode("utf-8", "surrogateescape")


# --- What the traced build read ---------------------------------------------

def traced_calls(trace):
    """(call, name as given, folder it is relative to, path opened) for each
    successful call; a call that strace split in two is joined again."""
    pending = {}
    with open(trace, encoding="ascii", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            match = CALL.match(line)
            if match:
                pid, call, rest = match.groups()
                if rest.endswith("<unfinished ...>"):
                    pending[pid] = (call, rest[: -len("<unfinished ...>")])
                    continue
            else:
                match = RESUMED.match(line)
                if not match or match.group(1) not in pending:
                    continue
                pid, call, tail = match.groups()
                call, head = pending.pop(pid)
                rest = head + tail
            arguments, _, result = rest.rpartition(") = ")
            if not result or result.startswith("-"):
                continue
            strings = STRING.findall(arguments)
            if not strings:
                continue
            name = unhex(strings[0])
            folder = None
            if call in ("openat", "openat2"):
                if "O_DIRECTORY" in arguments:
                    continue
                dirfd = ANNOTATED.search(arguments.split(",", 1)[0])
                folder = unhex(dirfd.group(1)) if dirfd else None
            opened = ANNOTATED.search(result)
            yield call, name, folder, unhex(opened.group(1)) if opened else None


def link_chain(path):
    """PATH, then each link on the way to the file it names, each with its
    folder resolved; and the names of the alternatives passed through."""
    chain, alternatives = [], []
    for _ in range(40):
        folder, base = os.path.split(path)
        folder = os.path.realpath(folder or "/")
        path = os.path.join(folder, base)
        chain.append(path)
        if not os.path.islink(path):
            break
        if folder == ALTERNATIVES:
            alternatives.append(base)
        path = os.path.join(folder, os.readlink(path))
    return chain, alternatives


def interpreter(path):
    """The program a script names on its #! line, if it is one."""
    try:
        with open(path, "rb") as f:
            first = f.readline(256)
    except OSError:
        return None
    if not first.startswith(b"#!"):
        return None
    words = first[2:].split()
    return os.fsdecode(words[0]) if words else None


def read_files(trace, excluded):
    excluded = [os.path.realpath(e) for e in excluded] + list(SYSTEM)

    def kept(path):
        return path.startswith("/") and not any(
            path == e or path.startswith(e.rstrip("/") + "/") for e in excluded)

    names = set()
    for call, name, folder, opened in traced_calls(trace):
        if call == "execve":
            if not name.startswith("/"):
                continue
            script = interpreter(name)
            if script:
                names.add(script)
        elif not name.startswith("/"):
            name = os.path.join(folder, name) if folder else opened
            if not name:
                continue
        names.add(name)
        if opened:
            names.add(opened)
    files = set()
    for name in names:
        chain, _ = link_chain(name)
        if not kept(chain[-1]) and not kept(chain[0]):
            continue
        if os.path.isdir(chain[-1]) or not os.path.exists(chain[-1]):
            continue
        files.update(p for p in chain if kept(p))
    return sorted(files)


# --- Files to packages --------------------------------------------------------

def spellings(path):
    """PATH as dpkg may know it: with and without the /usr of the merged /usr,
    and a compiled Python module as its source."""
    found = re.match(r"^(.*)/__pycache__/([^/.]+)\.[^/]*\.pyc$", path)
    if found:
        path = found.group(1) + "/" + found.group(2) + ".py"
    result = [path]
    parts = path.split("/")
    if len(parts) > 3 and parts[1] == "usr" and parts[2] in MERGED:
        result.append("/" + "/".join(parts[2:]))
    elif len(parts) > 2 and parts[1] in MERGED:
        result.append("/usr" + path)
    return result


def owners(paths):
    """{path: set of packages} for the PATHs dpkg knows."""
    asked = sorted({s for p in paths for s in spellings(p)})
    known = {}
    for start in range(0, len(asked), 500):
        batch = [re.sub(r"([][*?\\])", r"\\\1", p) for p in asked[start:start + 500]]
        result = subprocess.run(["dpkg-query", "-S", *batch], capture_output=True, text=True,
                                errors="surrogateescape", env=dict(os.environ, LC_ALL="C"))
        for line in result.stdout.splitlines():
            if line.startswith("diversion by ") or ": " not in line:
                continue
            packages, path = line.split(": ", 1)
            known.setdefault(path, set()).update(p.strip() for p in packages.split(","))
    return {p: set().union(*(known.get(s, set()) for s in spellings(p))) for p in paths}


def architecture():
    return subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()


def versions(packages):
    """{package: (version, architecture)} as dpkg has them installed."""
    result = subprocess.run(
        ["dpkg-query", "-W", "-f", "${binary:Package}\t${Version}\t${Architecture}\n", *sorted(packages)],
        capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"))
    installed = {}
    for line in result.stdout.splitlines():
        name, version, arch = line.split("\t")
        installed[name] = (version, arch)
        installed.setdefault(name.split(":")[0], (version, arch))
    return installed


def package_list(files):
    """{name as recorded: version} of the packages that hold the FILES or a
    link on the way to one: a package of the build's own architecture, or
    of none (all), by its bare name."""
    native = architecture()
    files = sorted({p for f in files if f.startswith("/") for p in link_chain(f)[0]})
    wanted = set().union(*owners(files).values()) if files else set()
    installed = versions(wanted)
    recorded = {}
    for package in wanted:
        version, arch = installed.get(package, ("none", ""))
        name = package.split(":")[0]
        if arch not in (native, "all", ""):
            name += ":" + arch
        recorded[name] = version
    return recorded


def read_names(arguments):
    names = []
    for argument in arguments:
        if argument == "-":
            names.extend(line.rstrip("\n") for line in sys.stdin if line.strip())
        else:
            names.append(argument)
    return names


# --- The machine: distribution, archive, alternatives -------------------------

def os_release():
    fields = {}
    try:
        with open("/etc/os-release", encoding="utf-8") as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                fields[key] = value.strip('"')
    except OSError:
        pass
    return fields


def apt_indexes():
    """(archive, suite, date) of every index of Debian's archive apt holds:
    the archive as snapshot.debian.org names it (debian, debian-security)."""
    indexes = []
    for path in sorted(glob.glob(os.path.join(APT_LISTS, "*_Release")) +
                       glob.glob(os.path.join(APT_LISTS, "*_InRelease"))):
        fields = {}
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        # A signed index (InRelease) starts with the signature's header.
        if lines and lines[0].startswith("-----BEGIN PGP SIGNED MESSAGE"):
            lines = lines[lines.index("") + 1:] if "" in lines else []
        for line in lines:
            if not line.strip():
                break
            key, sep, value = line.partition(":")
            if sep and not line[0].isspace():
                fields[key] = value.strip()
        if fields.get("Origin") != "Debian" or "Date" not in fields:
            continue
        base = os.path.basename(path)
        # host_path_of_the_archive_dists_suite_InRelease: the archive is
        # the last part of the path that names one (debian, debian-security).
        parts = base.split("_dists_")[0].split("_")[1:]
        archive = next((p for p in reversed(parts) if p.startswith("debian")), "debian")
        date = email.utils.parsedate_to_datetime(fields["Date"]).astimezone(datetime.timezone.utc)
        indexes.append((archive, fields.get("Codename", fields.get("Suite", "?")), date))
    return sorted(set(indexes))


def in_archive(recorded):
    """The packages whose recorded version some index of the archive holds."""
    if not recorded:
        return set()
    names = sorted(recorded)
    result = subprocess.run(["apt-cache", "madison", *names], capture_output=True, text=True,
                            env=dict(os.environ, LC_ALL="C"))
    available = set()
    for line in result.stdout.splitlines():
        columns = [c.strip() for c in line.split("|")]
        if len(columns) >= 3:
            available.add((columns[0], columns[1]))
    return {n for n in names if (n.split(":")[0], recorded[n]) in available}


def alternative_master(name):
    """The master of the alternative NAME (which may be a slave link)."""
    if os.path.isfile(os.path.join(ALTERNATIVES_DB, name)):
        return name
    for path in sorted(glob.glob(os.path.join(ALTERNATIVES_DB, "*"))):
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        # mode, master link, then pairs of slave name and link until a blank.
        for i in range(2, len(lines) - 1, 2):
            if not lines[i]:
                break
            if lines[i] == name:
                return os.path.basename(path)
    return name


def alternatives(files):
    chosen = {}
    for path in files:
        for name in link_chain(path)[1]:
            master = alternative_master(name)
            target = os.path.join(ALTERNATIVES, master)
            if os.path.islink(target):
                chosen[master] = os.readlink(target)
    return chosen


def snapshot_time(date):
    return date.strftime("%Y%m%dT%H%M%SZ")


def fields(files):
    recorded = package_list(files)
    release = os_release()
    try:
        with open("/etc/debian_version", encoding="utf-8") as f:
            point_release = f.read().strip()
    except OSError:
        point_release = release.get("VERSION_ID", "?")
    indexes = apt_indexes()
    fetchable = in_archive(recorded)
    out = ["Build-Architecture: " + architecture(),
           "Build-Distribution: " + release.get("ID", "?"),
           "Build-Suite: " + release.get("VERSION_CODENAME", "?"),
           "Build-Release: " + point_release,
           "Archive-Date: " + (snapshot_time(max(d for _, _, d in indexes)) if indexes else "none"),
           "Archives:"]
    out += [" %s %s %s" % (archive, suite, snapshot_time(date)) for archive, suite, date in indexes]
    missing = sorted(n for n in recorded if n not in fetchable)
    out.append("Not-In-Archive:" + ("" if missing else " none"))
    out += [" %s (= %s)" % (n, recorded[n]) for n in missing]
    out.append("Alternatives:")
    out += [" %s %s" % item for item in sorted(alternatives(files).items())]
    out.append("Build-Environment:")
    out += [" %s (= %s)" % (n, recorded[n]) for n in sorted(recorded)]
    return out


# --- Comparing two records ------------------------------------------------------

MACHINE = ("Build-Architecture", "Build-Distribution", "Build-Suite", "Build-Release")


def parse(path):
    """The fields of a record: {field: value} and {field: [lines]}."""
    single, multi, current = {}, {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith(" ") and current:
                multi.setdefault(current, []).append(line.strip())
            elif ":" in line:
                current, _, value = line.partition(":")
                single[current] = value.strip()
                multi.setdefault(current, [])
    return single, multi


def packages_of(multi):
    result = {}
    for line in multi.get("Build-Environment", []):
        found = re.match(r"^(\S+) \(= (.*)\)$", line)
        if found:
            result[found.group(1)] = found.group(2)
    return result


def alternatives_of(multi):
    return dict(line.split(" ", 1) for line in multi.get("Alternatives", []) if " " in line)


def compare(reference, record):
    then_single, then_multi = parse(reference)
    now_single, now_multi = parse(record)
    differences = []
    for field in MACHINE:
        if field in then_single and then_single[field] != now_single.get(field):
            differences.append("%s: %s then, %s now" % (field, then_single[field],
                                                        now_single.get(field, "not recorded")))
    for kind, then, now in (("package", packages_of(then_multi), packages_of(now_multi)),
                            ("alternative", alternatives_of(then_multi), alternatives_of(now_multi))):
        for name in sorted(set(then) | set(now)):
            if then.get(name) != now.get(name):
                differences.append("%s %s: %s then, %s now" % (
                    kind, name, then.get(name, "not recorded"), now.get(name, "not recorded")))
    return differences


def main(argv):
    if len(argv) >= 3 and argv[1] == "files":
        print("\n".join(read_files(argv[2], argv[3:])))
    elif len(argv) >= 3 and argv[1] == "packages":
        why = argv[2] == "--why"
        files = read_names(argv[3:] if why else argv[2:])
        if why:
            found = owners(files)
            for path in sorted(files):
                print("%s\t%s" % (path, ", ".join(sorted(found[path])) or "(no package)"))
        else:
            recorded = package_list(files)
            print("\n".join("%s (= %s)" % (n, recorded[n]) for n in sorted(recorded)))
    elif len(argv) >= 3 and argv[1] == "fields":
        print("\n".join(fields(read_names(argv[2:]))))
    elif len(argv) == 4 and argv[1] == "compare":
        differences = compare(argv[2], argv[3])
        for difference in differences:
            print(difference)
        return 1 if differences else 0
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
