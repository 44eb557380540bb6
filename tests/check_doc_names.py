#!/usr/bin/env python3
"""Fails when a document names a test, a file or a folder that does not exist.

Usage: check_doc_names.py [--also FILE]... DOCUMENT SOURCE_DIR UNIT_TESTS [ARGUMENT...]

UNIT_TESTS (with the arguments that follow, say an emulator before the
program) is run with --gtest_list_tests.  Every name DOCUMENT, the register
of the tests that show each behaviour, writes in backquotes in one of these
forms is checked:

  Suite.Test          a GoogleTest test: listed by UNIT_TESTS, or, when it
                      is built for the other platform only, declared by
                      TEST or TEST_F in a test file none of whose tests are
                      listed (win32_test.cpp in a Linux build), or inside
                      an #if on _WIN32
  suite.sh:scenario   a scenario of tests/e2e/suite.sh, as `suite.sh --list`
                      prints it
  fuzz_target         a libFuzzer target of fuzz/CMakeLists.txt
  src/..., bench/..., tests/..., tools/..., fuzz/..., scripts/...,
  docs/..., examples/..., cmake/...
                      a file or folder of the repository (a name with * in
                      it: at least one)

A suite's name in backquotes on its own (`linux_e2e.sh`) is an error there:
its scenarios are cited as suite.sh:scenario.  The check also fails when it
finds no GoogleTest name or no scenario at all in DOCUMENT, as a sign that
it no longer reads the document's citations.

Each FILE given with --also is read for what it says of the repository:
a Markdown file for the paths in backquotes, the tests of a GoogleTest
suite that exists and the scenarios of a suite that exists (elsewhere a
text such as `SAVE01.DAT` or `Suite.Test` is not a citation); a CMake file
(CMakeLists.txt, *.cmake) for the paths its comments name.
"""
import pathlib
import re
import subprocess
import sys

GTEST = re.compile(r"^[A-Z][A-Za-z0-9_]*\.[A-Z][A-Za-z0-9_]*$")
SCENARIO = re.compile(r"^([a-z0-9_]+\.sh):([a-z0-9][a-z0-9-]*)$")
BARE_SUITE = re.compile(r"^[a-z0-9_]+\.sh$")
FUZZ = re.compile(r"^fuzz_[a-z0-9_]+$")
TREE = r"(?:src|bench|tests|tools|fuzz|scripts|docs|examples|cmake)/"
PATH = re.compile(r"^" + TREE + r"\S*$")
# A path in a comment of a CMake file: from a word's start, up to a blank
# or a punctuation mark that ends a sentence.
COMMENT_PATH = re.compile(r"(?<![\w/.${}-])(" + TREE + r"[\w./*-]*[\w/*])")
DECLARED = re.compile(r"^\s*TEST(?:_F)?\(\s*(\w+)\s*,\s*(\w+)\s*\)")
CONDITION = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)")


def listed_tests(command):
    output = subprocess.run(command + ["--gtest_list_tests"], check=True, capture_output=True,
                            text=True).stdout
    names, suite = set(), None
    for line in output.splitlines():
        line = line.rstrip("\r")
        if not line.strip() or line.startswith("Running main()"):
            continue
        if not line.startswith(" "):
            suite = line.split()[0].rstrip(".")
        elif suite:
            names.add(suite + "." + line.split()[0])
    return names


def declared_tests(file):
    """The tests FILE declares: {name: whether an #if on _WIN32 encloses it}."""
    tests, conditions = {}, []
    for line in file.read_text().splitlines():
        if match := CONDITION.match(line):
            keyword, condition = match.groups()
            if keyword in ("if", "ifdef", "ifndef"):
                conditions.append("_WIN32" in condition)
            elif keyword == "endif" and conditions:
                conditions.pop()
            elif conditions:
                conditions[-1] = conditions[-1] or "_WIN32" in condition
        elif match := DECLARED.match(line):
            tests[".".join(match.groups())] = any(conditions)
    return tests


def path_exists(source, name):
    if "*" in name:
        return any(source.glob(name.rstrip("/")))
    return (source / name).exists()


def main():
    arguments, also = sys.argv[1:], []
    while len(arguments) >= 2 and arguments[0] == "--also":
        also.append(pathlib.Path(arguments[1]))
        arguments = arguments[2:]
    if len(arguments) < 3:
        print(__doc__.split("\n\n")[1])
        return 2
    document, source = pathlib.Path(arguments[0]), pathlib.Path(arguments[1])
    built = listed_tests(arguments[2:])
    if not built:
        print(f"{arguments[2]} listed no test")
        return 1

    # Tests built for the other platform only: those of a file that this
    # build does not compile (none of its tests is listed), and those inside
    # an #if on _WIN32.
    elsewhere, gtest_suites = set(), {name.split(".")[0] for name in built}
    for file in sorted((source / "tests").glob("*.cpp")):
        declared = declared_tests(file)
        compiled = bool(declared.keys() & built)
        elsewhere |= {name for name, platform in declared.items() if platform or not compiled}
        gtest_suites |= {name.split(".")[0] for name in declared}

    fuzz_cmake = (source / "fuzz" / "CMakeLists.txt").read_text()
    fuzz_targets = set(re.search(r"set\(ZOREP_FUZZ_TARGETS([^)]*)\)", fuzz_cmake).group(1).split())

    scenarios = {}

    def suite_scenarios(suite):
        if suite not in scenarios:
            script = source / "tests" / "e2e" / suite
            scenarios[suite] = None
            if script.is_file():
                listing = subprocess.run(["bash", str(script), "--list"], check=True,
                                         capture_output=True, text=True).stdout
                scenarios[suite] = set(listing.split())
        return scenarios[suite]

    errors = []

    def shown(file):
        try:
            return str(file.resolve().relative_to(source.resolve()))
        except ValueError:
            return str(file)

    def check_citations(file, register):
        """Checks the names FILE writes in backquotes; returns their counts."""
        counts = {"GoogleTest": 0, "elsewhere": 0, "scenario": 0, "fuzz": 0, "path": 0}
        for number, line in enumerate(file.read_text().splitlines(), 1):
            for name in re.findall(r"`([^`]+)`", line):
                where = f"{shown(file)}:{number}: `{name}`"
                if GTEST.match(name):
                    if not register and name.split(".")[0] not in gtest_suites:
                        continue
                    counts["GoogleTest"] += 1
                    if name not in built and name in elsewhere:
                        counts["elsewhere"] += 1
                    elif name not in built:
                        errors.append(f"{where}: no such GoogleTest test")
                elif match := SCENARIO.match(name):
                    suite, scenario = match.groups()
                    known = suite_scenarios(suite)
                    if known is None and not register:
                        continue
                    counts["scenario"] += 1
                    if known is None:
                        errors.append(f"{where}: no suite tests/e2e/{suite}")
                    elif scenario not in known:
                        errors.append(f"{where}: {suite} has no scenario {scenario}")
                elif BARE_SUITE.match(name) and (source / "tests" / "e2e" / name).is_file():
                    if register:
                        errors.append(f"{where}: cite a scenario as `{name}:NAME`")
                elif FUZZ.match(name):
                    counts["fuzz"] += 1
                    if name not in fuzz_targets:
                        errors.append(f"{where}: no such fuzz target")
                elif PATH.match(name):
                    counts["path"] += 1
                    if not path_exists(source, name):
                        errors.append(f"{where}: no such file or folder")
        return counts

    def check_comment_paths(file):
        """Checks the paths the comments of the CMake file FILE name."""
        count = 0
        for number, line in enumerate(file.read_text().splitlines(), 1):
            comment = line.partition("#")[2]
            for name in COMMENT_PATH.findall(comment):
                count += 1
                if not path_exists(source, name):
                    errors.append(f"{shown(file)}:{number}: {name}: no such file or folder")
        return count

    counts = check_citations(document, True)
    summary = [f"{shown(document)}: {counts['GoogleTest']} GoogleTest citations ({counts['elsewhere']} of "
               f"tests built for the other platform, checked against their source), "
               f"{counts['scenario']} scenarios, {counts['fuzz']} fuzz targets, {counts['path']} paths"]
    for file in also:
        if file.name == "CMakeLists.txt" or file.suffix == ".cmake":
            summary.append(f"{shown(file)}: {check_comment_paths(file)} paths in comments")
        else:
            found = check_citations(file, False)
            summary.append(f"{shown(file)}: {found['GoogleTest']} GoogleTest names, {found['scenario']} "
                           f"scenarios, {found['fuzz']} fuzz targets, {found['path']} paths")

    for error in errors:
        print(error)
    if counts["GoogleTest"] == 0 or counts["scenario"] == 0:
        print(f"{document}: found no GoogleTest name or no scenario: are they still cited in backquotes?")
        return 1
    print("\n".join(summary))
    print(f"{len(errors)} wrong")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
