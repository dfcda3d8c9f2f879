#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a picture set, its album page and the peers' lists for one case of
the delayed server.

    delay_data.py WWW SET COUNT SIZE BASE OUT

WWW/SET/1.jpg ... COUNT.jpg of SIZE random bytes (fixed seed; kept when
already there), WWW/SET.html naming them under BASE/SET/, and into OUT the
lists curl-SET.list (url/output pairs into OUT/curl), wget-SET.list and
aria2-SET.list (into OUT/aria2c, named by number).
"""
import os
import random
import sys

from picture_files import write_pictures

www, name, count, size, base, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6]
write_pictures(os.path.join(www, name), count, size, random.Random(15))
urls = [f"{base}/{name}/{i}.jpg" for i in range(1, count + 1)]
with open(os.path.join(www, f"{name}.html"), "w") as f:
    f.write("<html><head><meta charset=\"gbk\"><title>album</title></head><body>\n")
    for url in urls:
        f.write(f"<img class='detail_std detail_clickable' src='{url}' />\n")
    f.write("</body></html>\n")
with open(os.path.join(out, f"curl-{name}.list"), "w") as f:
    for i, url in enumerate(urls, 1):
        f.write(f"url = \"{url}\"\noutput = \"{out}/curl/{i}.jpg\"\n")
with open(os.path.join(out, f"wget-{name}.list"), "w") as f:
    f.write("".join(url + "\n" for url in urls))
with open(os.path.join(out, f"aria2-{name}.list"), "w") as f:
    for i, url in enumerate(urls, 1):
        f.write(f"{url}\n  out={i}.jpg\n")
