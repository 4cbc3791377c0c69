#!/usr/bin/env python3
"""The PDF renderer side by side with wkhtmltopdf, on the perf yardstick's collective UPOs.

Prints the UPOs the yardstick's gen-data.py makes with `upo-fetch --pdf-from`, and with
wkhtmltopdf (Debian package wkhtmltopdf; no dependency of the project, installed only to measure)
an HTML table of the same entries: the same columns, the form code with its attributes, the
heading repeated on every page. Every round runs every size with both, one process at a time, so
that a burst of load on a shared machine does not land on one of them only. The report gives the
medians of wall time, processor time (user and system) and peak resident memory, the ratios of
upo-fetch to wkhtmltopdf, and the pages each printed.

Usage:
  bench/pdf_peer.py --upo-fetch build/cli/upo-fetch --gen-data PATH/gen-data.py
                    [--sizes 1m,20m] [--rounds 3] [--work DIR]

gen-data.py writes its UPOs into --work (a new temporary folder when not given), nowhere else.
"""
import argparse
import html
import shutil
import statistics
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

UPO_NS = "{http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/UPO/}"
TIME = "/usr/bin/time"
PAGE_STYLE = (
    'body{font-family:"DejaVu Sans";font-size:7pt}'
    "table{border-collapse:collapse;width:100%}"
    "td,th{border-top:0.4pt solid #888;padding:1pt 2pt;vertical-align:top;word-break:break-all}"
    "thead{display:table-header-group}tr{page-break-inside:avoid}"
)


def entries_as_html(upo_path, html_path):
    """The Dokument entries of the UPO as one HTML table; returns how many there are."""
    root = ElementTree.parse(upo_path).getroot()
    entries = root.findall(UPO_NS + "Dokument")
    columns = []
    for entry in entries:
        for field in entry:
            if field.tag not in columns:
                columns.append(field.tag)
    out = ['<!DOCTYPE html><html><head><meta charset="utf-8"><style>', PAGE_STYLE,
           "</style></head><body><h3>Dokumenty (%d)</h3><table><thead><tr><th>Lp.</th>" % len(entries)]
    out += ["<th>%s</th>" % html.escape(column.replace(UPO_NS, "")) for column in columns]
    out.append("</tr></thead><tbody>")
    for number, entry in enumerate(entries, 1):
        out.append("<tr><td>%d</td>" % number)
        for column in columns:
            field = entry.find(column)
            text = html.escape(field.text or "") if field is not None else ""
            if field is not None:
                text += "".join("<br>%s: %s" % (html.escape(name), html.escape(value))
                                for name, value in field.attrib.items())
            out.append("<td>%s</td>" % text)
        out.append("</tr>")
    out.append("</tbody></table></body></html>")
    Path(html_path).write_text("".join(out), encoding="utf-8")
    return len(entries)


def timed(command, work):
    """Runs `command` under /usr/bin/time: wall s, processor s, peak MiB."""
    figures = work / "time.txt"
    subprocess.run([TIME, "-f", "%e %U %S %M", "-o", str(figures)] + command, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall, user, system, peak_kib = figures.read_text().split()
    return float(wall), float(user) + float(system), int(peak_kib) / 1024


def pages_of(pdf):
    info = subprocess.run(["pdfinfo", str(pdf)], check=True, capture_output=True, text=True).stdout
    return int(next(line.split()[-1] for line in info.splitlines() if line.startswith("Pages:")))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--upo-fetch", required=True)
    parser.add_argument("--gen-data", required=True)
    parser.add_argument("--sizes", default="1m,20m")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--work")
    options = parser.parse_args()
    for tool in ("wkhtmltopdf", "pdfinfo", TIME):
        if shutil.which(tool) is None:
            sys.exit("pdf_peer.py: %s is missing (apt-get install wkhtmltopdf poppler-utils time)" % tool)
    work = Path(options.work or tempfile.mkdtemp(prefix="upo-pdf-peer-"))
    work.mkdir(parents=True, exist_ok=True)
    subprocess.run([sys.executable, options.gen_data, str(work)], check=True, stdout=subprocess.DEVNULL)
    sizes = options.sizes.split(",")
    entries = {size: entries_as_html(work / ("upo-%s.xml" % size), work / ("upo-%s.html" % size))
               for size in sizes}
    commands = {
        "upo-fetch": lambda size, pdf: [options.upo_fetch, "--pdf-from", str(work / ("upo-%s.xml" % size)),
                                        "--pdf", str(pdf)],
        "wkhtmltopdf": lambda size, pdf: ["wkhtmltopdf", "-q", str(work / ("upo-%s.html" % size)), str(pdf)],
    }
    samples = {(size, name): [] for size in sizes for name in commands}
    pages = {}
    for round_number in range(options.rounds):
        for size in sizes:
            for name, command in commands.items():
                pdf = work / ("%s-%s.pdf" % (name, size))
                samples[(size, name)].append(timed(command(size, pdf), work))
                pages[(size, name)] = pages_of(pdf)
                print("round %d %s %s: %.2f s, %.2f s of processor, %.0f MiB" %
                      ((round_number + 1, size, name) + samples[(size, name)][-1]), file=sys.stderr)
    print("| UPO | entries | renderer | pages | entries a page | wall s | processor s | peak MiB "
          "| wall × | processor × | memory × |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for size in sizes:
        medians = {name: [statistics.median(sample[figure] for sample in samples[(size, name)])
                          for figure in range(3)] for name in commands}
        peer = medians["wkhtmltopdf"]
        for name in commands:
            figures = medians[name]
            ratios = [figures[figure] / peer[figure] for figure in range(3)]
            print("| %s | %d | %s | %d | %.1f | %.2f | %.2f | %.0f | %.3f | %.3f | %.3f |" %
                  ((size, entries[size], name, pages[(size, name)], entries[size] / pages[(size, name)]) +
                   tuple(figures) + tuple(ratios)))
    print("\n%d rounds; medians. Folder: %s" % (options.rounds, work))


if __name__ == "__main__":
    main()
