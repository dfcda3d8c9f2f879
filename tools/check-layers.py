#!/usr/bin/env python3
"""Checks that every #include of the sources runs in an allowed direction.

The table below is the README's layout table in machine form: for each folder,
the folders of the tree whose headers it may include, and the outside
libraries it may include. An include of the tree is written with its path from
the top ("web/WebRequest.h"); anything else in quotes or angle brackets is an
outside header, judged by the library rules. Prints each include that runs
against the table and exits 1 when there is one.

    tools/check-layers.py [ROOT]
"""
import pathlib
import re
import sys

# Folder (or top-level file) -> the folders of the tree it may include.
# A folder may always include itself.
ALLOWED = {
    "common": [],
    "platform": ["common"],
    "match": ["common", "platform"],
    "datetime": ["common", "platform"],
    "web": ["common", "platform", "match"],
    "album": ["common", "platform", "web", "match", "datetime"],
    "app": ["common", "platform", "web", "match", "datetime", "album"],
    "cli": ["common", "platform", "web", "match", "datetime", "album"],
    "main.cpp": ["common", "platform", "app"],
}

# Outside libraries by the first part of their header paths, and the places
# that may include them. The standard library and the C system headers are
# free to all.
LIBRARIES = {
    "Qt": (re.compile(r"^(Q[A-Za-z]+|Qt[A-Za-z]*/.*|q[a-z]+\.h)$"), ["platform/qt", "main.cpp"]),
    "libcurl": (re.compile(r"^curl/"), ["platform"]),
    "PCRE2": (re.compile(r"^pcre2"), ["platform"]),
    "iconv": (re.compile(r"^iconv\.h$"), ["platform"]),
    "libidn2": (re.compile(r"^idn2\.h$"), ["platform"]),
    "libunistring": (re.compile(r"^(unistring/.*|uni(str|norm|case|conv|ctype|width|gbrk|lbrk|wbrk|types|stdio|name)\.h)$"), ["platform"]),
    "libpsl": (re.compile(r"^libpsl\.h$"), ["platform"]),
    "libxml2": (re.compile(r"^libxml/"), ["platform"]),
    "SQLite": (re.compile(r"^sqlite3(ext)?\.h$"), ["platform"]),
    "OpenSSL": (re.compile(r"^openssl/"), ["platform"]),
    "nlohmann-json": (re.compile(r"^nlohmann/"), ["platform"]),
}

# Folders whose files are not part of the layers: they may include anything.
FREE = {"tests", "bench", "build", "tools", "data", "docs"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def place_of(relative):
    """The file's path without its name, "main.cpp" style for top-level files."""
    return relative.as_posix() if len(relative.parts) == 1 else relative.parent.as_posix()


def may_use(place, allowed_places):
    return any(place == p or place.startswith(p + "/") for p in allowed_places)


def check(root):
    problems = []
    top_folders = {p.name for p in root.iterdir() if p.is_dir()}
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".cpp", ".h", ".inc") or not source.is_file():
            continue
        relative = source.relative_to(root)
        if relative.parts[0] in FREE or relative.parts[0].startswith(("build", ".")):
            continue
        layer = relative.parts[0]
        if layer not in ALLOWED:
            problems.append(f"{relative}: the folder '{layer}' is not in the layer table")
            continue
        place = place_of(relative)
        for number, line in enumerate(source.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(2)
            first = header.split("/")[0]
            if "/" in header and first in top_folders and first not in FREE:
                if first != layer and first not in ALLOWED[layer]:
                    problems.append(f"{relative}:{number}: {layer}/ may not include {header}")
                continue
            for library, (pattern, places) in LIBRARIES.items():
                if pattern.match(header) and not may_use(place, places):
                    problems.append(f"{relative}:{number}: only {', '.join(places)} may include {library} ({header})")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"layers: {len(problems)} include(s) against the layer table")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
