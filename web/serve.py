#!/usr/bin/env python3
"""Serves a folder of the web build (build-web/run/) on 127.0.0.1, at a free port unless
one is given, and prints the page's address. Standard library only; for a person's
browser (scripts/web) and for the browser tests, which start it in a thread of their own.
"""
import argparse
import functools
import http.server
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    # The wasm type lets the browser compile while it downloads; no caching, so a rebuilt
    # program is what the next reload shows.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream", ".DRV": "application/octet-stream",
                      ".FNT": "application/octet-stream"}
    quiet = False

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def start(folder, port=0, quiet=True):
    """Starts serving folder in a daemon thread; returns (server, address)."""
    handler = functools.partial(Handler, directory=folder)
    Handler.quiet = quiet
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as error:
        sys.exit("serve: cannot listen on 127.0.0.1:%d: %s" % (args.port, error))
    print("feldwerk: open http://127.0.0.1:%d/ (Ctrl-C stops the server)" %
          server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
