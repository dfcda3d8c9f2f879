#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a gallery page of common markup for the --pictures bench.

    gallery_data.py WWW COUNT SIZE

WWW/gallery/1.jpg ... COUNT.jpg of SIZE random bytes (the full sizes; fixed
seed, kept when already there), WWW/gallery/thumb/1.jpg ... of 2 KiB (the
thumbnails), and WWW/gallery.html: each full size linked from its thumbnail
with relative addresses, a srcset of the thumbnail's widths, a lazy-loaded
half, and a script holding picture-like strings, as blog galleries write
them. A browser loads the COUNT full sizes behind the thumbnails.
"""
import os
import random
import sys

from picture_files import write_pictures

www, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(23)
write_pictures(os.path.join(www, "gallery"), count, size, rng)
write_pictures(os.path.join(www, "gallery", "thumb"), count, 2048, rng)
with open(os.path.join(www, "gallery.html"), "w") as f:
    f.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>gallery</title>\n")
    f.write("<script>var preload = ['gallery/thumb/1.jpg', 'gallery/none.jpg'];</script></head><body>\n")
    for i in range(1, count + 1):
        thumb = f"gallery/thumb/{i}.jpg"
        image = (f"<img src='{thumb}' width='160'>" if i % 2 else
                 f"<img src='data:image/gif;base64,R0lGODlhAQABAAAAACw=' data-src='{thumb}' class='lazy'>")
        f.write(f"<figure><a href='gallery/{i}.jpg'>{image}</a><figcaption>{i}</figcaption></figure>\n")
    f.write("</body></html>\n")
