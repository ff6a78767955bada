"""Headless Chromium driven through the DevTools protocol over --remote-debugging-pipe.

Standard library only. The browser gets a fresh profile folder, reads commands from its
file descriptor 3 and writes answers and events to 4, each message JSON ended by a NUL.
Every wait is bounded; close() ends the browser by its own process id (its process group,
which it leads) and removes the profile.
"""
import json
import os
import queue
import shutil
import signal
import subprocess
import tempfile
import threading
import time


class DevToolsError(Exception):
    pass


class Browser:
    FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--remote-debugging-pipe",
             # Containers often give /dev/shm too little room for the renderer.
             "--disable-dev-shm-usage",
             # A page in the background must still get its frames and timers.
             "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
             "--disable-backgrounding-occluded-windows", "--mute-audio"]

    def __init__(self, executable="chromium", timeout=30.0):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="feldwerk-chromium-")
        self.messages = queue.Queue()
        self.events = []
        self.next_id = 0
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def give_pipes():  # in the child: the pipes become its descriptors 3 and 4
            read_end, write_end = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        args = [executable] + self.FLAGS + ["--user-data-dir=" + self.profile]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        args.append("about:blank")
        self.log = open(os.path.join(self.profile, "browser.log"), "wb")
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=self.log, pass_fds=(3, 4),
                                        preexec_fn=give_pipes, start_new_session=True)
        os.close(to_browser_read)
        os.close(from_browser_write)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                self.messages.put(None)
                return
            pending += chunk
            while b"\0" in pending:
                message, pending = pending.split(b"\0", 1)
                self.messages.put(json.loads(message))

    def _take(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0:
            raise DevToolsError("the browser did not answer in time")
        try:
            message = self.messages.get(timeout=left)
        except queue.Empty:
            raise DevToolsError("the browser did not answer in time") from None
        if message is None:
            raise DevToolsError("the browser closed its pipe (exit code %s)" % self.process.poll())
        return message

    def send(self, method, params=None, session=None, timeout=None):
        """Sends one command and returns its result; events meanwhile go to self.events."""
        self.next_id += 1
        command = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            command["sessionId"] = session
        os.write(self.to_browser, json.dumps(command).encode() + b"\0")
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            message = self._take(deadline)
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise DevToolsError("%s: %s" % (method, message["error"].get("message")))
                return message.get("result", {})
            self.events.append(message)

    def send_many(self, method, all_params, session=None, in_flight=100, timeout=None):
        """Sends one command per entry of all_params, as fast as the browser takes them:
        up to in_flight commands wait for their answers at a time. Raises on the first
        error; events meanwhile go to self.events."""
        waiting = set()
        deadline = time.monotonic() + (timeout or self.timeout)

        def take_answer():
            message = self._take(deadline)
            if message.get("id") in waiting:
                waiting.discard(message["id"])
                if "error" in message:
                    raise DevToolsError("%s: %s" % (method, message["error"].get("message")))
            else:
                self.events.append(message)

        for params in all_params:
            while len(waiting) >= in_flight:
                take_answer()
            self.next_id += 1
            command = {"id": self.next_id, "method": method, "params": params}
            if session:
                command["sessionId"] = session
            os.write(self.to_browser, json.dumps(command).encode() + b"\0")
            waiting.add(self.next_id)
        while waiting:
            take_answer()

    def new_page(self, width, height):
        """Opens a tab of the given size and returns its session."""
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})[
            "sessionId"]
        self.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                  "deviceScaleFactor": 1, "mobile": False}, session)
        return Page(self, session, target)

    def close(self):
        try:
            if self.process.poll() is None:
                self.send("Browser.close", timeout=5)
        except (DevToolsError, OSError):
            pass
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=5)
        for fd in (self.to_browser, self.from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, browser, session, target):
        self.browser = browser
        self.session = session
        self.target = target

    def send(self, method, params=None, timeout=None):
        return self.browser.send(method, params, self.session, timeout)

    def send_many(self, method, all_params, in_flight=100, timeout=None):
        self.browser.send_many(method, all_params, self.session, in_flight, timeout)

    def evaluate(self, expression):
        answer = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in answer:
            raise DevToolsError("%s: %s" % (expression[:60], answer["exceptionDetails"]))
        return answer["result"].get("value")

    def wait_for(self, expression, timeout, poll=0.02):
        """Waits until expression is true in the page; returns its value, or raises."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise DevToolsError("timed out waiting for " + expression)
            time.sleep(poll)

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})
