#!/usr/bin/env python3
"""Checks an export of the command line against the report of the same save.

    check_formats.py FORMAT OUTPUT REPORT

REPORT is the code page 932 report of the save, as the dialogs' run writes
it (its bytes are checked elsewhere).  Its values are read back from its
fixed columns, and OUTPUT, in FORMAT (text, csv or json), must hold the same
values: the text the same lines in UTF-8, the CSV and the JSON as Python's
own csv and json modules read them.  Prints why and exits 1 when it does
not hold.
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


def main():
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
