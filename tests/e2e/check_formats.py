#!/usr/bin/env python3
"""Checks an export of the command line against the report of the same save.

    check_formats.py FORMAT OUTPUT REPORT
    check_formats.py html PAGE CSV LANG [dom]
    check_formats.py compare FORMAT OUTPUT MODEL

REPORT is the code page 932 report of the save, as the dialogs' run writes
it (its bytes are checked elsewhere).  Its values are read back from its
fixed columns, and OUTPUT, in FORMAT (text, csv or json), must hold the same
values: the text the same lines in UTF-8, the CSV and the JSON as Python's
own csv and json modules read them.  Prints why and exits 1 when it does
not hold.

A page (html) is parsed by an HTML5 parser, which must find no error in
it (unless it is a browser's DOM read back, "dom"), and its 62 rows must
hold the values of the CSV export of the same save (CSV), with the
changes of its change columns when it has them; LANG is the page's lang.
A --compare export (csv or json) is checked against MODEL, the values of
the two saves as tests/fixtures/make_saves.py wrote them.
"""
import csv
import datetime
import io
import json
import re
import sys

HEADER = ["saved_at", "total_carried_over_days", "stage", "title", "elapsed_days",
          "occupation_rate", "penalty", "combat_efficiency", "bonus", "carried_over_days"]
NUMBERS = ["elapsed_days", "occupation_rate", "penalty", "combat_efficiency", "bonus",
           "carried_over_days"]


def report_values(report):
    """The save's time, total and stages, read from the report's columns."""
    lines = report.decode("cp932").split("\r\n")
    header = lines[0]
    saved = {"year": int(header[0:4]), "month": int(header[5:7]), "day": int(header[8:10]),
             "hour": int(header[11:13]), "minute": int(header[14:16]),
             "second": int(header[17:19])}
    total = int(header.split("日数")[1].rstrip("日"))
    stages = []
    for line in lines[3:65]:
        encoded = line.encode("cp932")
        fields = encoded[24:].decode("ascii").split()
        stages.append({
            "stage": int(encoded[0:2]),
            "title": encoded[3:23].decode("cp932").rstrip(" "),
            "elapsed_days": int(fields[0]), "occupation_rate": fields[1],
            "penalty": int(fields[2]), "combat_efficiency": fields[3],
            "bonus": int(fields[4]), "carried_over_days": int(fields[5]),
        })
    return saved, total, stages


def check_text(output, report):
    expected = report.decode("cp932").replace("\r\n", "\n").encode("utf-8")
    if output != expected:
        return "the text is not the report's lines in UTF-8 with LF line ends"
    return None


def check_csv(output, saved, total, stages):
    if not output.startswith(b"\xef\xbb\xbf"):
        return "no byte-order mark"
    text = output[3:].decode("utf-8")
    if "\r\n" not in text or text.replace("\r\n", "").count("\n") != 0:
        return "line ends are not CR LF"
    rows = list(csv.reader(io.StringIO(text, newline="")))
    if rows[0] != HEADER:
        return "header row %r" % rows[0]
    if len(rows) != 1 + len(stages):
        return "%d rows" % (len(rows) - 1)
    when = "%04d-%02d-%02d %02d:%02d:%02d" % tuple(
        saved[k] for k in ("year", "month", "day", "hour", "minute", "second"))
    for row, stage in zip(rows[1:], stages):
        got = dict(zip(HEADER, row))
        if got["saved_at"] != when or got["total_carried_over_days"] != str(total):
            return "stage %d: the save's time or total: %r" % (stage["stage"], row)
        for key, value in stage.items():
            if got[key] != str(value):
                return "stage %d: %s is %r, the report says %r" % (
                    stage["stage"], key, got[key], value)
    return None


def check_json(output, saved, total, stages):
    document = json.loads(output.decode("utf-8"))
    when = "%04d-%02d-%02dT%02d:%02d:%02d" % tuple(
        saved[k] for k in ("year", "month", "day", "hour", "minute", "second"))
    if document["saved_at"] != when:
        return "saved_at %r, not %r" % (document["saved_at"], when)
    # What a script does with it: ISO 8601 local time, read by the standard library.
    parsed = datetime.datetime.fromisoformat(document["saved_at"])
    if parsed != datetime.datetime(*(saved[k] for k in (
            "year", "month", "day", "hour", "minute", "second"))):
        return "saved_at reads as %s" % parsed
    if document["total_carried_over_days"] != total:
        return "total %r" % document["total_carried_over_days"]
    if len(document["stages"]) != len(stages):
        return "%d stages" % len(document["stages"])
    for got, stage in zip(document["stages"], stages):
        for key, value in stage.items():
            expected = float(value) if key in ("occupation_rate", "combat_efficiency") else value
            if got[key] != expected or type(got[key]) is not type(expected):
                return "stage %d: %s is %r, the report says %r" % (
                    stage["stage"], key, got[key], value)
    for key in ("occupation_rate", "combat_efficiency"):
        shown = re.findall(r'"%s": *(-?[0-9]+\.[0-9]{2})[,}]' % key, output.decode("utf-8"))
        if len(shown) != len(stages):
            return "%s is not written with two decimals in every stage" % key
    return None


CHANGES = [name + "_change" for name in NUMBERS]


def read_csv(data):
    rows = list(csv.reader(io.StringIO(data[3:].decode("utf-8"), newline="")))
    return [dict(zip(rows[0], row)) for row in rows[1:]]


def cell_text(element):
    return "".join(element.itertext())


def check_html(page, table, lang, from_browser):
    import html5lib  # python3-html5lib
    parser = html5lib.HTMLParser(strict=not from_browser, namespaceHTMLElements=False)
    try:
        document = parser.parse(page)
    except html5lib.html5parser.ParseError as error:
        return "not valid HTML: %s" % error
    if document.get("lang") != lang:
        return "lang is %r, not %r" % (document.get("lang"), lang)
    for element in document.iter():
        if element.tag in ("script", "link", "img", "iframe", "object", "embed"):
            return "the page holds a <%s>" % element.tag
        for name in ("src", "href", "xlink:href"):
            if element.get(name) is not None:
                return "<%s> refers to %r" % (element.tag, element.get(name))
    rows = document.findall(".//table/tbody/tr")
    if len(rows) != 62 or len(table) != 62:
        return "%d rows in the page, %d in the CSV" % (len(rows), len(table))
    for row, expected in zip(rows, table):
        cells = list(row)
        if [c.tag for c in cells] != ["td", "th"] + ["td"] * 6:
            return "stage %s: cells %r" % (expected["stage"], [c.tag for c in cells])
        if cell_text(cells[0]) != expected["stage"] or cell_text(cells[1]) != expected["title"]:
            return "stage %s: %r %r" % (expected["stage"], cell_text(cells[0]),
                                         cell_text(cells[1]))
        for cell, name in zip(cells[2:], NUMBERS):
            change = cell.find("span")
            shown = (cell.text or "").strip()
            if shown != expected[name]:
                return "stage %s: %s is %r, the CSV says %r" % (
                    expected["stage"], name, shown, expected[name])
            wanted = expected.get(name + "_change", "")
            wanted = "+" + wanted if wanted and not wanted.startswith("-") else wanted
            got = "" if change is None else cell_text(change)
            if got != wanted:
                return "stage %s: the change of %s is %r, the CSV says %r" % (
                    expected["stage"], name, got, wanted)
            bar = cell.find("{http://www.w3.org/2000/svg}svg")
            if bar is None or bar.get("aria-hidden") != "true":
                return "stage %s: %s has no bar hidden from screen readers" % (
                    expected["stage"], name)
    return None


def check_compare(form, output, model):
    """The changes, from the older save's values to the newer's, as MODEL has them."""
    def shown(name, change):
        return "%.2f" % (change / 100) if name in ("occupation_rate", "combat_efficiency") \
            else str(change)
    newer = model["newer"]["stages"]
    if form == "csv":
        rows = read_csv(output)
        if list(rows[0].keys())[10:] != CHANGES:
            return "change columns %r" % list(rows[0].keys())[10:]
        for row, stage, change in zip(rows, newer, model["changes"]):
            for name in NUMBERS:
                if row[name] != shown(name, stage[name]):
                    return "stage %d: %s is %r" % (stage["stage"], name, row[name])
                wanted = shown(name, change[name]) if name in change else ""
                if row[name + "_change"] != wanted:
                    return "stage %d: %s_change is %r, not %r" % (
                        stage["stage"], name, row[name + "_change"], wanted)
        return None
    if form == "text":
        lines = output.decode("utf-8").split("\n")
        for line, stage, change in zip(lines[3:65], newer, model["changes"]):
            # The report's 81 columns, a double-byte character taking two.
            width = 0
            for split, char in enumerate(line):
                width += 2 if ord(char) > 0x7F else 1
                if width == 81:
                    break
            got = line[split + 1:].split()
            wanted = [("+" if change[name] > 0 else "") + shown(name, change[name])
                      for name in NUMBERS if name in change]
            if got != wanted:
                return "stage %d: changes %r, not %r" % (stage["stage"], got, wanted)
            if not change and line != line.rstrip():
                return "stage %d: blanks at the end" % stage["stage"]
        return None
    document = json.loads(output.decode("utf-8"))
    if document["saved_at"] != model["newer"]["saved_at"]:
        return "saved_at %r" % document["saved_at"]
    for got, stage, change in zip(document["stages"], newer, model["changes"]):
        wanted = {name: (value / 100 if name in ("occupation_rate", "combat_efficiency")
                         else value) for name, value in change.items()}
        if got["change"] != wanted:
            return "stage %d: change %r, not %r" % (stage["stage"], got["change"], wanted)
        for name in NUMBERS:
            value = stage[name] / 100 if name in ("occupation_rate", "combat_efficiency") \
                else stage[name]
            if got[name] != value:
                return "stage %d: %s is %r" % (stage["stage"], name, got[name])
    return None


def main():
    if sys.argv[1] == "html":
        with open(sys.argv[2], "rb") as f:
            page = f.read()
        with open(sys.argv[3], "rb") as f:
            table = read_csv(f.read())
        why = check_html(page, table, sys.argv[4], sys.argv[5:] == ["dom"])
        if why:
            print("html: %s" % why)
            sys.exit(1)
        return
    if sys.argv[1] == "compare":
        with open(sys.argv[3], "rb") as f:
            output = f.read()
        with open(sys.argv[4], encoding="utf-8") as f:
            model = json.load(f)
        why = check_compare(sys.argv[2], output, model)
        if why:
            print("%s --compare: %s" % (sys.argv[2], why))
            sys.exit(1)
        return
    form, output_name, report_name = sys.argv[1:4]
    with open(output_name, "rb") as f:
        output = f.read()
    with open(report_name, "rb") as f:
        report = f.read()
    saved, total, stages = report_values(report)
    if form == "text":
        why = check_text(output, report)
    elif form == "csv":
        why = check_csv(output, saved, total, stages)
    else:
        why = check_json(output, saved, total, stages)
    if why:
        print("%s: %s" % (form, why))
        sys.exit(1)


if __name__ == "__main__":
    main()
