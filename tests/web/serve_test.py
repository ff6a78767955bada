#!/usr/bin/env python3
"""The page's server (web/serve.py) under clients that try to hold it: it runs as its own
process on 127.0.0.1, and the test counts its threads and its memory (/proc) while
  - 2,000 connections each send half a request and wait,
  - 200 connections each send a request line of 2,000,000 bytes and wait,
  - one client trickles a request, a byte at a time, past the request deadline,
and checks that a normal request is answered meanwhile and after; and the answers to
paths it must refuse (character 0, control characters, bytes that are not UTF-8), to a
request line over the limit, and to the page's own requests (index.html with an address
of 2 MiB, the program's files, two requests on one connection).

Usage: tests/web/serve_test.py [WEB-RUN]   (a folder with index.html; without one, a
       folder made for the test). Exits non-zero when a check fails. Takes some 30 s.
"""
import os
import re
import resource
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "web", "serve.py")
sys.path.insert(0, os.path.join(HERE, "..", "..", "web"))
import serve  # noqa: E402

failures = []


def check(ok, what):
    print(("pass " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


class Server:
    def __init__(self, folder):
        self.process = subprocess.Popen(
            [sys.executable, SERVE, folder, "--quiet"], stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        found = re.search(r":(\d+)/", line)
        if not found:
            self.process.kill()
            sys.exit("serve test: the server did not start: %r %s" %
                     (line, self.process.stderr.read()))
        self.port = int(found.group(1))

    def status(self, field):
        with open("/proc/%d/status" % self.process.pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def threads(self):
        return self.status("Threads")

    def rss_mib(self):
        return self.status("VmRSS") / 1024

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def connect(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    return s


def read_answer(s):
    """The status code and the body of one answer (None, b"" when the connection closed)."""
    data = b""
    while b"\r\n\r\n" not in data:
        more = s.recv(65536)
        if not more:
            return None, b""
        data += more
    head, _, body = data.partition(b"\r\n\r\n")
    length = re.search(rb"(?i)\r\ncontent-length: *(\d+)", head)
    want = int(length.group(1)) if length else 0
    while len(body) < want:
        more = s.recv(65536)
        if not more:
            break
        body += more
    return int(head.split(b" ", 2)[1]), body


def get(port, target, extra=b""):
    s = connect(port)
    try:
        s.sendall(b"GET " + target + b" HTTP/1.1\r\nHost: t\r\n" + extra + b"\r\n")
        return read_answer(s)
    except OSError:
        return None, b""
    finally:
        s.close()


def half_sent(server, page):
    conns = []
    try:
        for _ in range(2000):
            s = connect(server.port)
            s.sendall(b"GET /index.html HTTP/1.1\r\nHost: t\r\n")  # no blank line: half a request
            conns.append(s)
        time.sleep(0.5)
        threads = server.threads()
        check(threads <= serve.WORKERS + 4,
              "2,000 half-sent requests: the server runs %d threads" % threads)
        started = time.monotonic()
        code, body = get(server.port, b"/index.html")
        check(code == 200 and body == page,
              "a page load among 2,000 half-sent requests is answered (%s, %.1f s)"
              % (code, time.monotonic() - started))
        open_now = len(os.listdir("/proc/%d/fd" % server.process.pid))
        check(open_now <= serve.MAX_CONNECTIONS + 16,
              "the server holds %d descriptors for 2,000 connections" % open_now)
    finally:
        for s in conns:
            s.close()


def slow_client(server):
    # A byte every 0.5 s keeps every single read short, so only a deadline for the whole
    # head can end it.
    s = connect(server.port)
    started = time.monotonic()
    dropped = None
    try:
        for byte in b"GET /index.html HTTP/1.1\r\nHost: t\r\nX-Slow: " + b"y" * 100:
            try:
                s.sendall(bytes([byte]))
            except OSError:
                dropped = time.monotonic() - started
                break
            s.settimeout(0.5)
            try:
                if s.recv(65536) == b"":
                    dropped = time.monotonic() - started
                    break
            except socket.timeout:
                pass
            except ConnectionResetError:
                dropped = time.monotonic() - started
                break
            if time.monotonic() - started > serve.REQUEST_SECONDS + 10:
                break
    finally:
        s.close()
    check(dropped is not None and dropped <= serve.REQUEST_SECONDS + 3,
          "a client that trickles its request is dropped (after %s s)"
          % ("%.1f" % dropped if dropped is not None else "more than %d" %
             (serve.REQUEST_SECONDS + 10)))


def big_lines(server, page):
    before = server.rss_mib()
    conns = []
    line = b"GET /index.html?keys=" + b"5" * (2000000 - 21)
    try:
        for _ in range(200):
            s = connect(server.port)
            s.sendall(line)  # and no end of line
            conns.append(s)
        time.sleep(1)
        held = server.rss_mib()
        check(held - before < 64,
              "200 request lines of 2,000,000 bytes: the server grew from %.0f to %.0f MiB"
              % (before, held))
        code, body = get(server.port, b"/index.html")
        check(code == 200 and body == page, "a page load among them is answered (%s)" % code)
    finally:
        for s in conns:
            s.close()
    time.sleep(0.5)
    after = server.rss_mib()
    check(after - before < 32, "once they closed the server holds %.0f MiB (%.0f before)"
          % (after, before))


def answers(server, page):
    cases = [
        (b"/index.html", 200),
        (b"/%00", 400),
        (b"/index.html%00.png", 400),
        (b"/a%0a%0dfeldwerk", 400),
        (b"/%c2%85", 400),
        (b"/%ff%fe", 400),
        (b"/missing.html", 404),
        (b"/index.html?keys=" + b"%7Benter%7D" * 190000, 200),  # 2,090,000 bytes
        (b"/index.html?keys=" + b"5" * (serve.LONGEST_REQUEST_LINE + 1), 414),
        (b"/" + b"a" * (serve.LONGEST_PATH + 1), 414),
    ]
    for target, want in cases:
        code, body = get(server.port, target)
        check(code == want and (want != 200 or body == page),
              "GET %.40r%s gives %s (%s expected)"
              % (target, "..." if len(target) > 40 else "", code, want))
    code, _ = get(server.port, b"/index.html", b"X-Big: " + b"h" * (serve.LONGEST_HEADERS + 1)
                  + b"\r\n")
    check(code == 431, "header lines over their limit give %s (431 expected)" % code)
    # The browser's way: several requests on one connection, the second sent with the first.
    s = connect(server.port)
    try:
        request = b"GET /index.html HTTP/1.1\r\nHost: t\r\n\r\n"
        s.sendall(request + request)
        first, second = read_answer(s), read_answer(s)
        check(first == (200, page) and second == (200, page),
              "two requests on one connection are both answered (%s, %s)"
              % (first[0], second[0]))
    finally:
        s.close()


def main():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard != resource.RLIM_INFINITY and hard < 4200:
        sys.exit("serve test: 2,000 connections need 4,200 descriptors; the limit is %d" % hard)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 8192)), hard))
    with tempfile.TemporaryDirectory() as made:
        folder = sys.argv[1] if len(sys.argv) > 1 else made
        index = os.path.join(folder, "index.html")
        if not os.path.exists(index):
            with open(index, "w") as f:
                f.write("<!doctype html><title>t</title>\n" * 50)
        with open(index, "rb") as f:
            page = f.read()
        server = Server(folder)
        try:
            answers(server, page)
            half_sent(server, page)
            slow_client(server)
            big_lines(server, page)
            check(server.process.poll() is None, "the server still runs")
        finally:
            server.stop()
    if failures:
        sys.exit("serve test: %d check(s) failed" % len(failures))
    print("serve test: all checks passed", file=sys.stderr)


if __name__ == "__main__":
    main()
