#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A loopback file server that answers every request under a delayed prefix
only after a delay, as a distant site answers after its round trip.

    DelayServer.py ROOT ADDRESS PORT DELAY PREFIX [DELAY PREFIX ...]

Files of ROOT are served from memory (read once at start), with a
Content-Length; connections are kept open for HTTP/1.1 clients and for
HTTP/1.0 clients that ask for it. Requests whose path starts with a PREFIX
wait its DELAY before their answer; the rest are answered at once. A DELAY
is milliseconds, fixed ("30") or uneven ("6-54": each path its own delay
between the two, always the same for that path, spread evenly over the range
by a hash of the path, so the mean is the middle). One thread per
connection. Ends on SIGTERM.
"""
import http.server
import os
import signal
import sys
import time
import zlib

root, address, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
delays = []  # (prefix, lowest ms, highest ms)
for delay, prefix in zip(sys.argv[4::2], sys.argv[5::2]):
    low, _, high = delay.partition("-")
    delays.append((prefix, int(low), int(high or low)))


def delay_of(path):
    for prefix, low, high in delays:
        if path.startswith(prefix):
            return low + zlib.crc32(path.encode()) % (high - low + 1)
    return 0

files = {}
for folder, _, names in os.walk(root):
    for name in names:
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            files["/" + os.path.relpath(path, root).replace(os.sep, "/")] = f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True  # the head and the body go out as two writes

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        delay_ms = delay_of(path)
        if delay_ms:
            time.sleep(delay_ms / 1000)
        body = files.get(path)
        keep = self.request_version != "HTTP/1.0" or self.headers.get("Connection", "").lower() == "keep-alive"
        self.send_response(200 if body is not None else 404)
        body = body if body is not None else b"not found\n"
        self.send_header("Content-Type", "text/html" if path.endswith(".html") else "image/jpeg")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "keep-alive" if keep else "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = not keep

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128


signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
Server((address, port), Handler).serve_forever()
