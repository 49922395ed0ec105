#!/usr/bin/env python3
"""Checks the include direction of the source tree.

- platform/<lib> includes nothing above the platform, and of the platform
  only the libraries listed before it (text, sys, expr, console, db, ui, print);
- core/ includes no other subsystem and not the assembly;
- a subsystem includes of another subsystem only its public header
  (<sub>/<sub>.h), and never the office features or the assembly;
- office/ (the features above the subsystems) includes of a subsystem only
  its public header, and never the assembly;
- a subsystem's public header (<sub>/<sub>.h) includes no private header,
  not even one of its own folder: what other folders call is declared in it,
  and the folder's private headers include it, never the other way round.

Usage: include_check.py SRC_DIR      exit 1 and a list of offending lines
       include_check.py --self-test  plants a wrong include of each kind in a
                                     scratch tree and fails unless each is found
"""
import os
import re
import sys
import tempfile

PLATFORM = ["text", "sys", "expr", "console", "db", "ui", "print"]
SUBSYSTEMS = ["core", "masterdata", "products", "bookings", "passengerlist",
              "cashbooks", "documents", "settlements"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def problems_of(rel, target):
    """Why the file `rel` (path below src) may not include `target`."""
    parts = rel.split("/")
    top = parts[0]
    tparts = target.split("/")
    ttop = tparts[0]
    if len(tparts) == 1:
        return None  # a header beside the file
    if top == "platform":
        lib = parts[1]
        if ttop != "platform":
            return "the platform includes nothing above it"
        tlib = tparts[1]
        if tlib not in PLATFORM or PLATFORM.index(tlib) > PLATFORM.index(lib):
            return "platform/%s may only use the libraries before it" % lib
        return None
    if top == "office":
        if ttop == "app":
            return "the office features never include the assembly"
        if ttop in SUBSYSTEMS and ttop != "core" and target != "%s/%s.h" % (ttop, ttop):
            return "only the public header %s/%s.h of a subsystem" % (ttop, ttop)
        return None
    if top in SUBSYSTEMS:
        if top != "core" and rel == "%s/%s.h" % (top, top) and ttop == top and target != rel:
            return "a public header includes no private header, not even of its own folder"
        if ttop == "app":
            return "a subsystem never includes the assembly"
        if ttop == "office":
            return "a subsystem never includes the office features above it"
        if ttop in SUBSYSTEMS and ttop != top:
            if top == "core":
                return "the core never includes another subsystem"
            if ttop != "core" and target != "%s/%s.h" % (ttop, ttop):
                return "only the public header %s/%s.h of another subsystem" % (ttop, ttop)
    return None


def check(src):
    bad = []
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="latin-1") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    why = problems_of(rel, m.group(1))
                    if why:
                        bad.append("%s:%d: #include \"%s\": %s" % (rel, n, m.group(1), why))
    return bad


def self_test():
    planted = {
        "platform/db/x.cpp": '#include "core/station.h"\n',
        "platform/text/y.cpp": '#include "platform/db/work_area.h"\n',
        "core/z.cpp": '#include "masterdata/masterdata.h"\n',
        "bookings/w.cpp": '#include "masterdata/picker_detail.h"\n',
        "products/v.cpp": '#include "app/entries.h"\n',
        "core/u.cpp": '#include "office/reorg.h"\n',
        "cashbooks/t.cpp": '#include "office/reorg.h"\n',
        "office/s.cpp": '#include "bookings/price_formula.h"\n',
        "documents/documents.h": '#include "documents/list_driver.h"\n',
        "products/products.h": '#include "products/seats.h"\n',
    }
    allowed = {
        "platform/ui/a.cpp": '#include "platform/db/work_area.h"\n#include "form.h"\n',
        "bookings/b.cpp": '#include "masterdata/masterdata.h"\n#include "core/station.h"\n'
                          '#include "bookings/booking_run.h"\n',
        "app/c.cpp": '#include "masterdata/install.h"\n#include "office/install.h"\n',
        "office/d.cpp": '#include "bookings/bookings.h"\n#include "core/station.h"\n'
                        '#include "office/reorg.h"\n',
        "cashbooks/cashbooks.h": '#include "core/station.h"\n#include "products/products.h"\n',
        "cashbooks/book_screen.h": '#include "cashbooks/cashbooks.h"\n#include "cashbooks/texts.h"\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for rel, text in list(planted.items()) + list(allowed.items()):
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        bad = check(root)
    found = {b.split(":")[0] for b in bad}
    ok = found == set(planted)
    for b in bad:
        print(b)
    if not ok:
        print("self-test failed: expected offences in", sorted(planted), "found", sorted(found))
    return ok


def main():
    if sys.argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    bad = check(sys.argv[1])
    for b in bad:
        print(b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
