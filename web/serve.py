#!/usr/bin/env python3
"""Serves a folder of the web build (build-web/run/) on 127.0.0.1, at a free port unless
one is given, and prints the page's address. Standard library only; for a person's
browser (scripts/web) and for the browser tests, which start it in a thread of their own.
--bind ADDRESS listens on another address (0.0.0.0: every network of the machine, so
that a phone on the same network can open the page); a line warns that the page is then
open to every device that can reach the machine.

What a client can hold, and for how long:
  - one thread reads every connection's request head as its bytes come (selectors), and
    a fixed pool of WORKERS threads answers complete requests: a connection costs a
    socket and a small buffer, never a thread;
  - at most MAX_CONNECTIONS at once; one more pushes out the connection that has waited
    longest for its request head, or, when every one is being answered, is closed;
  - a request's head must be complete within REQUEST_SECONDS of its first byte (of the
    connection, or of the end of the last answer), the answer sent within ANSWER_SECONDS:
    a slow client is dropped, however it trickles;
  - the page takes its key script from its address, so a request line may be up to
    LONGEST_REQUEST_LINE bytes (a browser allows 2 MiB), but the query (after "?") is only
    counted, not kept: the page reads it in the browser, the server has no use for it.
    What is kept of a request head is at most LONGEST_PATH bytes of the line and
    LONGEST_HEADERS of header lines, so all connections together hold some 12 MiB at most.
A path that holds character 0, a control character or bytes that are not UTF-8 (after
%-decoding) gets 400, a line over the limit 414, header lines over theirs 431.
"""
import argparse
import collections
import http
import http.server
import io
import ipaddress
import queue
import re
import selectors
import socket
import sys
import threading
import time
import urllib.parse

WORKERS = 8
MAX_CONNECTIONS = 256
REQUEST_SECONDS = 5.0
ANSWER_SECONDS = 30.0
LONGEST_REQUEST_LINE = 2 * 1024 * 1024 + 64
LONGEST_PATH = 16 * 1024
LONGEST_HEADERS = 32 * 1024
RECEIVE_BYTES = 64 * 1024


class HeadError(Exception):
    def __init__(self, status):
        super().__init__(status.phrase)
        self.status = status


class RequestHead:
    """One request's head, gathered as its bytes come: the request line with its query
    dropped (counted against LONGEST_REQUEST_LINE), then the header lines up to the blank
    one. feed() raises HeadError for a head over its limits; once done, head is the head
    to parse and rest the bytes after it (the next request's)."""

    _line_end_or_query = re.compile(rb"[?\n]")
    _target_end = re.compile(rb"[ \r\n]")
    _blank_line = re.compile(rb"\n\r?\n")

    def __init__(self):
        self.line = bytearray()     # the request line as kept, without its query
        self.line_length = 0        # bytes of the request line received, query included
        self.in_query = False
        self.in_headers = False
        self.headers = bytearray(b"\n")  # the line's end, so that no header lines match too
        self.done = False
        self.head = b""
        self.rest = b""
        self.received = False       # any byte at all

    def feed(self, data):
        if data:
            self.received = True
        while data and not self.done:
            if not self.line.endswith(b"\n"):
                data = self._feed_line(data)
            else:
                data = self._feed_headers(data)

    def _count(self, n):
        self.line_length += n
        if self.line_length > LONGEST_REQUEST_LINE:
            raise HeadError(http.HTTPStatus.REQUEST_URI_TOO_LONG)

    def _feed_line(self, data):
        if self.in_query:
            end = self._target_end.search(data)
            if end is None:
                self._count(len(data))
                return b""
            self._count(end.start())
            self.in_query = False
            data = data[end.start():]
        found = self._line_end_or_query.search(data)
        upto = len(data) if found is None else found.end()
        self.line += data[:upto]
        self._count(upto)
        if len(self.line) > LONGEST_PATH:
            raise HeadError(http.HTTPStatus.REQUEST_URI_TOO_LONG)
        # A "?" in the target (after the method's space, before the version's) starts the
        # query; one in the version is the version's, and parsing refuses it.
        if found is not None and found.group() == b"?" and self.line.count(b" ") == 1:
            self.in_query = True
        return data[upto:]

    def _feed_headers(self, data):
        if not self.in_headers:
            if self.line.strip() == b"":
                # Blank lines before a request are allowed and skipped.
                self.line.clear()
                self.line_length = 0
                return data
            self.in_headers = True
        # Searched from where the last bytes ended, so a head that trickles in byte by
        # byte costs no more than one that comes at once.
        start = max(0, len(self.headers) - 3)
        self.headers += data
        blank = self._blank_line.search(self.headers, start)
        if (blank.end() if blank is not None else len(self.headers)) > LONGEST_HEADERS:
            raise HeadError(http.HTTPStatus.REQUEST_HEADER_FIELDS_TOO_LARGE)
        if blank is not None:
            self.head = bytes(self.line) + bytes(self.headers[1:blank.end()])
            self.rest = bytes(self.headers[blank.end():])
            self.done = True
        return b""


class DeadlineWriter(io.RawIOBase):
    """The answer's bytes to the socket, all of them within the answer's deadline."""

    def __init__(self, sock, deadline):
        self.sock = sock
        self.deadline = deadline

    def writable(self):
        return True

    def write(self, data):
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("the answer took longer than %.0f s" % ANSWER_SECONDS)
        self.sock.settimeout(left)
        self.sock.sendall(data)
        return len(data)


def path_problem(target):
    """Why a request target cannot name a file (None when it can)."""
    path = target.split("?", 1)[0].split("#", 1)[0]
    try:
        text = urllib.parse.unquote(path, errors="strict")
    except UnicodeDecodeError:
        return "the path is not UTF-8"
    if any(ord(c) < 32 or 127 <= ord(c) < 160 for c in text):
        return "the path holds a control character"
    return None


class Handler(http.server.SimpleHTTPRequestHandler):
    # The wasm type lets the browser compile while it downloads; no caching, so a rebuilt
    # program is what the next reload shows.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream", ".DRV": "application/octet-stream",
                      ".FNT": "application/octet-stream"}
    protocol_version = "HTTP/1.1"  # keep-alive: the page's files over one connection

    def __init__(self, head, sock, client, folder, deadline, quiet):
        # Not through StreamRequestHandler's setup: the head is already read, and the
        # answer goes out against a deadline.
        self.request = sock
        self.client_address = client
        self.server = None
        self.directory = folder
        self.quiet = quiet
        self.rfile = io.BufferedReader(io.BytesIO(head))
        self.wfile = DeadlineWriter(sock, deadline)
        self.close_connection = True

    def answer(self):
        self.handle_one_request()
        return not self.close_connection

    def send_error(self, code, message=None, explain=None):
        if not hasattr(self, "requestline"):
            self.requestline = self.command = ""
            self.request_version = "HTTP/1.1"
        super().send_error(code, message, explain)

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def send_head(self):
        problem = path_problem(self.path)
        if problem is not None:
            self.send_error(http.HTTPStatus.BAD_REQUEST, explain=problem)
            return None
        try:
            return super().send_head()
        except (ValueError, OSError):
            self.send_error(http.HTTPStatus.BAD_REQUEST, explain="the path names no file")
            return None

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


class Connection:
    def __init__(self, sock, client, rest=b""):
        self.sock = sock
        self.client = client
        self.head = RequestHead()
        self.deadline = time.monotonic() + REQUEST_SECONDS
        self.pending = rest


class Server:
    """Listens on address, reads request heads on one thread (serve_forever) and answers
    them from a pool of WORKERS threads; shutdown() stops it."""

    def __init__(self, address, folder, quiet=False):
        family, kind, proto, _, where = socket.getaddrinfo(
            address[0], address[1], type=socket.SOCK_STREAM, flags=socket.AI_PASSIVE)[0]
        self.listener = socket.socket(family, kind, proto)
        try:
            self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            self.listener.bind(where)
            self.listener.listen(128)
        except OSError:
            self.listener.close()
            raise
        self.listener.setblocking(False)
        self.server_address = self.listener.getsockname()
        self.folder = folder
        self.quiet = quiet
        self.selector = selectors.DefaultSelector()
        self.reading = collections.OrderedDict()  # socket -> Connection, oldest first
        self.answering = 0
        self.lock = threading.Lock()
        self.jobs = queue.Queue()
        self.returned = queue.Queue()  # connections kept alive, back to the reader
        self.wake_reader, self.wake_writer = socket.socketpair()
        self.wake_reader.setblocking(False)
        self.stopping = threading.Event()
        self.stopped = threading.Event()
        self.workers = [threading.Thread(target=self._work, daemon=True) for _ in range(WORKERS)]
        for worker in self.workers:
            worker.start()

    def _wake(self):
        try:
            self.wake_writer.send(b"x")
        except OSError:
            pass

    def serve_forever(self):
        self.selector.register(self.listener, selectors.EVENT_READ, "listener")
        self.selector.register(self.wake_reader, selectors.EVENT_READ, "wake")
        try:
            while not self.stopping.is_set():
                for key, _ in self.selector.select(timeout=0.5):
                    if key.data == "listener":
                        self._accept()
                    elif key.data == "wake":
                        try:
                            while self.wake_reader.recv(4096):
                                pass
                        except BlockingIOError:
                            pass
                    else:
                        self._receive(key.fileobj)
                self._take_back()
                self._drop_late()
        finally:
            for conn in list(self.reading.values()):
                self._close(conn)
            self.selector.close()
            self.listener.close()
            for _ in self.workers:
                self.jobs.put(None)
            self.stopped.set()

    def shutdown(self):
        self.stopping.set()
        self._wake()
        self.stopped.wait()

    def server_close(self):
        pass  # shutdown() closes everything

    def _accept(self):
        for _ in range(64):
            try:
                sock, client = self.listener.accept()
            except (BlockingIOError, InterruptedError):
                return
            except OSError:
                return  # out of descriptors, or the client gave up: the next turn tries again
            with self.lock:
                full = len(self.reading) + self.answering >= MAX_CONNECTIONS
            if full and self.reading:
                self._close(next(iter(self.reading.values())))
            elif full:
                sock.close()
                continue
            self._start(Connection(sock, client))

    def _start(self, conn):
        conn.sock.setblocking(False)
        self.reading[conn.sock] = conn
        self.selector.register(conn.sock, selectors.EVENT_READ, conn)
        if conn.pending:
            data, conn.pending = conn.pending, b""
            self._feed(conn, data)

    def _close(self, conn):
        if self.reading.pop(conn.sock, None) is not None:
            self.selector.unregister(conn.sock)
        conn.sock.close()

    def _receive(self, sock):
        conn = self.reading.get(sock)
        if conn is None:
            return
        try:
            data = sock.recv(RECEIVE_BYTES)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            data = b""
        if not data:
            self._close(conn)
            return
        self._feed(conn, data)

    def _feed(self, conn, data):
        try:
            conn.head.feed(data)
        except HeadError as error:
            self._hand_over(conn, None, error.status)
            return
        if conn.head.done:
            self._hand_over(conn, conn.head.head, None)

    def _hand_over(self, conn, head, status):
        self.reading.pop(conn.sock)
        self.selector.unregister(conn.sock)
        with self.lock:
            self.answering += 1
        self.jobs.put((conn, head, status))

    def _take_back(self):
        while True:
            try:
                conn = self.returned.get_nowait()
            except queue.Empty:
                return
            if self.stopping.is_set():
                conn.sock.close()
            else:
                self._start(conn)

    def _drop_late(self):
        now = time.monotonic()
        while self.reading:
            conn = next(iter(self.reading.values()))
            if conn.deadline > now:
                # Deadlines grow in the order connections (re)started reading.
                return
            self._close(conn)

    def _work(self):
        while True:
            job = self.jobs.get()
            if job is None:
                return
            conn, head, status = job
            keep = False
            try:
                keep = self._answer(conn, head, status)
            except Exception:  # a client that went away or timed out; the next one is served
                keep = False
            with self.lock:
                self.answering -= 1
            if keep and not self.stopping.is_set():
                conn.sock.setblocking(False)
                self.returned.put(Connection(conn.sock, conn.client, conn.head.rest))
                self._wake()
            else:
                conn.sock.close()

    def _answer(self, conn, head, status):
        conn.sock.setblocking(True)
        handler = Handler(head or b"", conn.sock, conn.client, self.folder,
                          time.monotonic() + ANSWER_SECONDS, self.quiet)
        if status is not None:
            handler.send_error(status)
            return False
        return handler.answer()


def start(folder, port=0, quiet=True, bind="127.0.0.1"):
    """Starts serving folder in a daemon thread; returns (server, address)."""
    server = Server((bind, port), folder, quiet)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://%s:%d/" % (host_in_address(bind), server.server_address[1])


def host_in_address(bind):
    return "[%s]" % bind if ":" in bind else bind


def is_loopback(bind):
    try:
        infos = socket.getaddrinfo(bind, None, type=socket.SOCK_STREAM)
    except OSError:
        return False
    return all(ipaddress.ip_address(info[4][0].split("%")[0]).is_loopback for info in infos)


def network_address():
    """The machine's address on the network its default route leads to, as another device
    there would write it (connecting a UDP socket sends nothing)."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        probe.connect(("192.0.2.1", 9))  # a documentation address: only the route is looked up
        return probe.getsockname()[0]
    except OSError:
        return "<this machine's address>"
    finally:
        probe.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--bind", default="127.0.0.1", metavar="ADDRESS",
                        help="the address to listen on (default 127.0.0.1, this machine only)")
    parser.add_argument("--quiet", action="store_true", help="no line for each request")
    args = parser.parse_args()
    try:
        server = Server((args.bind, args.port), args.folder, args.quiet)
    except (OSError, OverflowError) as error:
        sys.exit("serve: cannot listen on %s:%d: %s" % (args.bind, args.port, error))
    port = server.server_address[1]
    if not is_loopback(args.bind):
        print("serve: warning: %s is not a loopback address: every device that can reach this "
              "machine there can open the page" % args.bind, file=sys.stderr, flush=True)
    host = host_in_address(args.bind)
    if args.bind in ("0.0.0.0", "::"):
        host = network_address()
    print("feldwerk: open http://%s:%d/ (Ctrl-C stops the server)" % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
