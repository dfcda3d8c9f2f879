#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A loopback file server that answers every request under a delayed prefix
only after a fixed delay, as a distant site answers after its round trip.

    DelayServer.py ROOT ADDRESS PORT DELAY_MS PREFIX

Files of ROOT are served from memory (read once at start), with a
Content-Length; connections are kept open for HTTP/1.1 clients and for
HTTP/1.0 clients that ask for it. Requests whose path starts with PREFIX wait
DELAY_MS before their answer; the rest are answered at once. One thread per
connection. Ends on SIGTERM.
"""
import http.server
import os
import signal
import sys
import time

root, address, port, delay_ms, prefix = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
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
        if path.startswith(prefix):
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
