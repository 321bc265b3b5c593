#!/usr/bin/env python3
"""Serves the built web game (build/web/) over HTTP: `serve.py [--host H] [--port P] [--dir D]`.

Only the page and the three files it loads are served: the folder is a build tree, and with --host
0.0.0.0 anyone on the network could otherwise list it. .wasm goes out as application/wasm so the
browser compiles it while it downloads. Prints the address on one line once it listens.
"""
import argparse
import functools
import http.server
import socket
import sys


PAGE_FILES = {"index.html", "tovren.js", "tovren.wasm", "tovren.data"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream", ".js": "text/javascript"}

    def send_head(self):
        name = self.path.split("?", 1)[0].split("#", 1)[0].lstrip("/") or "index.html"
        if name not in PAGE_FILES:
            self.send_error(404, "Not the game's page")
            return None
        self.path = "/" + name
        return super().send_head()

    def end_headers(self):
        # A rebuilt game must not be mixed with a cached part of the old one.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--host", default="127.0.0.1", help="address to listen on (0.0.0.0: every network)")
    ap.add_argument("--port", type=int, default=8080, help="port (0: any free one)")
    ap.add_argument("--dir", default="build/web", help="folder to serve")
    ap.add_argument("--quiet", action="store_true", help="do not log each request")
    a = ap.parse_args()
    handler = functools.partial(Handler, directory=a.dir)
    family = socket.AF_INET6 if ":" in a.host else socket.AF_INET
    http.server.ThreadingHTTPServer.address_family = family
    try:
        server = http.server.ThreadingHTTPServer((a.host, a.port), handler)
    except OSError as e:
        print(f"tovren: cannot serve on {a.host}:{a.port}: {e.strerror}", file=sys.stderr)
        return 1
    server.verbose = not a.quiet
    host = f"[{a.host}]" if family == socket.AF_INET6 else a.host
    print(f"tovren: serving the web game on http://{host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
