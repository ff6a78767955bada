#!/usr/bin/env python3
"""Serves a folder of the web build (build-web/run/) on 127.0.0.1, at a free port unless
one is given, and prints the page's address. Standard library only; for a person's
browser (scripts/web) and for the browser tests, which start it in a thread of their own.
"""
import argparse
import functools
import http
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
    # The page takes its key script from its address, so an address may be as long as a
    # browser allows (2 MiB in Chromium); the standard library's limit is 64 KiB.
    longest_request_line = 2 * 1024 * 1024 + 64

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def handle_one_request(self):
        # http.server's own, with a longer request line: the line is read with the limit
        # above, and the rest goes through the standard parsing and dispatch.
        try:
            self.raw_requestline = self.rfile.readline(self.longest_request_line + 1)
            if len(self.raw_requestline) > self.longest_request_line:
                self.requestline = self.request_version = self.command = ""
                self.send_error(http.HTTPStatus.REQUEST_URI_TOO_LONG)
                return
            if not self.raw_requestline:
                self.close_connection = True
                return
            if not self.parse_request():
                return
            method = getattr(self, "do_" + self.command, None)
            if method is None:
                self.send_error(http.HTTPStatus.NOT_IMPLEMENTED,
                                "Unsupported method (%r)" % self.command)
                return
            method()
            self.wfile.flush()
        except TimeoutError as error:
            self.log_error("Request timed out: %r", error)
            self.close_connection = True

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
