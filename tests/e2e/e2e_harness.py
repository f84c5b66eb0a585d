"""Runs the real build/Zolta as a user meets it: its own Xvfb (no window manager), a tray
host, a temporary HOME and XDG folders, stand-in services on 127.0.0.1, SDL's disk output,
and real pointer and key events through xdotool. Every wait is bounded and every process it
starts is ended when the session closes.

Places are scene units of the 520x315 surface, which lies centred in the 550x330 window.
"""
import contextlib
import http.server
import json
import os
import select
import shutil
import signal
import socket
import sqlite3
import struct
import subprocess
import tempfile
import threading
import time
import urllib.parse
import wave
import math

ZOLTA = os.environ.get("ZOLTA_BIN", "")
SHOTS = os.environ.get("ZOLTA_E2E_SHOTS", "")

WINDOW_W, WINDOW_H = 550, 330
SURFACE_X, SURFACE_Y = 15.0, 7.5  # the surface inside the window

# Centres of the scene objects the tests press, in surface units (parent places added up).
PLACES = {
    # top bar, right: LayoutTopright at (413, 0), 20x20 buttons
    "btnSuggest": (413 + 7 + 10, 10),
    "btnLocalSearch": (413 + 27 + 10, 10),
    "btnSet": (413 + 47 + 10, 10),
    "btnAdd": (413 + 67 + 10, 10),
    "btnClose": (413 + 87 + 10, 10),
    "hudtextSearch": (413 + 53.5, 22.5 + 11),  # once slid in to X 0
    "StringListBoxSearch.0": (413 - 143 + 125, 44.5 + 2 + 9.5),
    # top bar, middle: LayoutTopcenterList / LayoutTopcenterSearch at (77, 0)
    "btnClearlist": (77 + 76 + 53.5, 7.5 + 16.25),
    "btnSearch": (77 + 183 + 53.5, 7.5 + 16.25),
    "btnOL": (77 + 230 + 29.5, 5 + 16.25),
    "textSearch": (77 + 10 + 105, 7 + 13.75),
    # top bar, left
    "btnReturn": (3 + 26, 20),
    # list page: RectangleList at (0, 44.5); rows 50 high
    "imgTip": (122 + 202, 44.5 + 100),
    # now-playing page: RectanglePlay at (0, 44.5)
    "btnPlay": (373 + 25, 44.5 + 207.5 + 25),
    "btnNext": (425 + 16, 44.5 + 225.5 + 16),
    "musicProgress": (143 + 89, 44.5 + 223 + 7),
    # online page: RectangleOL at (0, 44.5)
    "btnOLnext": (465 + 27.5, 44.5 + 135),
    "btnOLper": (27.5, 44.5 + 135),
    # MsgPop: below RectangleTop with offset 8, centred across it
    "msgBtnOk": (334 + 31, 44.5 + 8 + 153.5 + 12.25),
    "msgBtnNo": (406 + 31, 44.5 + 8 + 153.5 + 12.25),
    # settings page: RectangleSet at (53, 30)
    "checkAutoStart": (53 + 52 + 7, 30 + 21 + 15.75),
    "btnOK": (53 + 327 + 31, 30 + 196 + 13.25),
}
for _n in range(8):
    PLACES["DBImage%d" % (_n + 1)] = (53 + 200 + 55 * (_n % 4) + 20, 30 + (74 if _n < 4 else 131) + 20)


def row_place(i, x=150):
    """The centre of row i of musicListBox (or OLListBox), at surface X x."""
    return (x, 44.5 + 2 + 5 + 22.5 + 50 * i)


class E2EError(AssertionError):
    pass


def wait_until(pred, timeout, what, interval=0.05):
    """Polls pred until it returns a true value; fails after timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        value = pred()
        if value:
            return value
        if time.monotonic() > end:
            raise E2EError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


# --- media made by the tests ---

def write_tone(path, freq, seconds, rate=44100, amplitude=0.5):
    """A stereo 16-bit WAV of a sine tone (freq 0: digital silence)."""
    n = int(rate * seconds)
    frames = bytearray()
    for i in range(n):
        v = int(amplitude * 32767 * math.sin(2 * math.pi * freq * i / rate)) if freq else 0
        frames += struct.pack("<hh", v, v)
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))
    return path


def copy_tone(template, path):
    shutil.copyfile(template, path)
    return path


def write_mp3(path, freq, seconds):
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "sine=frequency=%d:duration=%d:sample_rate=44100" % (freq, seconds),
                    "-ac", "2", "-b:a", "128k", path], check=True, timeout=60)
    return path


def write_damaged(path):
    """An MP3 in name only: a frame-like header followed by noise."""
    with open(path, "wb") as f:
        f.write(b"ID3\x04\x00\x00\x00\x00\x00\x10" + bytes(range(256)) * 40)
    return path


# --- the store file, filled directly ---

def fill_store(db_path, songs):
    """songs: (title, path, album, singer, seconds) tuples, stored in this order. The
    tables are those the program makes; it adds what is missing at its next start."""
    os.makedirs(os.path.dirname(db_path), exist_ok=True)
    con = sqlite3.connect(db_path)
    try:
        con.execute(
            "CREATE TABLE IF NOT EXISTS quavel_config(con_volv integer default 100,"
            "con_dls char default 0,con_ar char default 0,con_eq integer default 0,"
            "skin_name varchar(50) default 1,skin_path varchar(50),con_psi integer default 0,"
            "con_sort integer,con_circle type integer )")
        con.execute(
            "CREATE TABLE IF NOT EXISTS quavel_lst(s_id integer primary key,"
            "s_title varchar(500),s_path varchar(2000) default 0,s_artist varchar(500),"
            "s_singer varchar(500),s_url varchar(2000) default 0,s_ltime integer default 0,"
            "s_addtime integer,s_npt integer default 0)")
        if con.execute("select count(*) from quavel_config").fetchone()[0] == 0:
            con.execute("insert into quavel_config(con_volv,con_sort,con_circle) "
                        "values(100,10,1003)")
        base = 2612150000
        con.executemany(
            "insert into quavel_lst(s_title,s_path,s_artist,s_singer,s_url,s_ltime,"
            "s_addtime,s_npt) values(?,?,?,?,'',?,?,0)",
            [(t, p, a, s, sec, base + i) for i, (t, p, a, s, sec) in enumerate(songs)])
        con.commit()
    finally:
        con.close()


def set_config(db_path, **fields):
    con = sqlite3.connect(db_path)
    try:
        for k, v in fields.items():
            con.execute("update quavel_config set %s = ?" % k, (v,))
        con.commit()
    finally:
        con.close()


def read_store(db_path, sql, timeout=5.0):
    con = sqlite3.connect("file:%s?mode=ro" % db_path, uri=True, timeout=timeout)
    try:
        return con.execute(sql).fetchall()
    finally:
        con.close()


# --- stand-in services ---

class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class RecordingServer:
    """The statistics service and the web site in one: records every request (path and
    form fields) and answers 200 with an empty JSON object. search: a dict of query ->
    list of results (name, singer, duration, album, file); their "mp3" addresses point
    at files this server serves."""

    def __init__(self, search=None, silent=False):
        self.requests = []
        self.search = search or {}
        self.silent = silent  # accept and never answer
        self.lock = threading.Lock()
        self.cond = threading.Condition(self.lock)
        self.files = {}
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *a):
                pass

            def _record(self, body):
                u = urllib.parse.urlsplit(self.path)
                fields = dict(urllib.parse.parse_qsl(body.decode("utf-8", "replace"),
                                                     keep_blank_values=True))
                query = dict(urllib.parse.parse_qsl(u.query, keep_blank_values=True))
                with owner.cond:
                    owner.requests.append({"method": self.command, "path": u.path,
                                           "query": query, "raw_query": u.query,
                                           "fields": fields, "time": time.monotonic()})
                    owner.cond.notify_all()
                return u, query

            def _send(self, code, body, ctype="application/json"):
                self.send_response(code)
                self.send_header("Content-Type", ctype)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if self.command != "HEAD":
                    self.wfile.write(body)

            def do_GET(self):
                u, query = self._record(b"")
                if owner.silent:
                    time.sleep(20)
                    return
                if u.path in owner.files:
                    with open(owner.files[u.path], "rb") as f:
                        data = f.read()
                    return self._send(200, data, "audio/mpeg")
                if u.path == "/tm/search/search.html":
                    hits = owner.search.get(query.get("query", ""), [])
                    host = "127.0.0.1:%d" % owner.port
                    song_list = []
                    for i, h in enumerate(hits):
                        path = "/song/%d_%d.mp3" % (id(hits) % 10000, i)
                        owner.files[path] = h["file"]
                        song_list.append({"name": h["name"], "singer": h["singer"],
                                          "duration": h["duration"], "album": h["album"],
                                          "mp3": "http://%s%s" % (host, path)})
                    return self._send(200, json.dumps({"songList": song_list}).encode())
                self._send(200, b"{}")

            do_HEAD = do_GET

            def do_POST(self):
                n = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(n) if n else b""
                self._record(body)
                if owner.silent:
                    time.sleep(20)
                    return
                self._send(200, b"{}")

        self.httpd = _Server(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.host = "127.0.0.1:%d" % self.port
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()

    def snapshot(self):
        with self.lock:
            return list(self.requests)

    def clicks(self):
        return [r["fields"].get("btnName") for r in self.snapshot()
                if r["fields"].get("oper") == "click"]

    def opers(self):
        return [r["fields"].get("oper") for r in self.snapshot() if "oper" in r["fields"]]

    def play_status(self):
        return [r["fields"] for r in self.snapshot() if r["path"] == "/player"]

    def wait_click(self, name, timeout=10, count=1):
        wait_until(lambda: self.clicks().count(name) >= count, timeout,
                   "the click statistic %r" % name)

    def wait_request(self, pred, timeout, what):
        return wait_until(lambda: [r for r in self.snapshot() if pred(r)], timeout, what)


class ClosedPort:
    """A loopback port bound but never listening: connections are refused."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]
        self.host = "127.0.0.1:%d" % self.port

    def close(self):
        self.sock.close()


# --- what the program plays ---

class AudioOut:
    """SDL's disk output: 16-bit stereo frames at 44100 Hz appended to a file."""

    RATE = 44100
    FRAME = 4

    def __init__(self, path):
        self.path = path

    def size(self):
        try:
            return os.path.getsize(self.path)
        except OSError:
            return 0

    def read(self, start, end=None):
        try:
            with open(self.path, "rb") as f:
                f.seek(start)
                data = f.read() if end is None else f.read(max(0, end - start))
        except OSError:
            return b""
        return data[: len(data) // self.FRAME * self.FRAME]

    def loud_frames(self, start, end=None, threshold=300):
        data = self.read(start, end)
        if not data:
            return 0
        samples = struct.unpack("<%dh" % (len(data) // 2), data)
        return sum(1 for v in samples[0::2] if abs(v) > threshold)

    def tone(self, start, end=None):
        """The frequency of the left channel in Hz from its zero crossings (0: silence)."""
        data = self.read(start, end)
        samples = struct.unpack("<%dh" % (len(data) // 2), data)[0::2]
        loud = [v for v in samples if abs(v) > 300]
        if len(loud) < len(samples) // 2 or len(samples) < 2000:
            return 0
        crossings = sum(1 for a, b in zip(samples, samples[1:]) if (a < 0) != (b < 0))
        return crossings / 2.0 / (len(samples) / self.RATE)

    def wait_sound(self, since, timeout=10, frames=4410):
        wait_until(lambda: self.loud_frames(since) >= frames, timeout,
                   "sound at the output")

    def recent_peak(self, seconds=0.3, timeout=10):
        """The largest left-channel sample of the next stretch of output."""
        start = self.size()
        need = int(self.RATE * seconds) * self.FRAME
        wait_until(lambda: self.size() - start >= need, timeout, "the output to advance")
        data = self.read(self.size() - need, self.size())
        return max((abs(v) for v in struct.unpack("<%dh" % (len(data) // 2), data)[0::2]),
                   default=0)

    def wait_tone(self, want, timeout=10, what="the tone"):
        """Waits until the last 0.4 s of output is a tone of want Hz (within 6 %)."""
        seen = []

        def playing():
            f = self.recent_tone(0.4)
            seen.append(round(f))
            return abs(f - want) < want * 0.06
        try:
            wait_until(playing, timeout, "%s of %d Hz" % (what, want), interval=0.1)
        except AssertionError as e:
            raise E2EError("%s (heard %s)" % (e, seen[-8:]))

    def recent_tone(self, seconds=0.5, timeout=10):
        """Waits for a second of output and gives the tone of its last part."""
        start = self.size()
        need = int(self.RATE * seconds) * self.FRAME
        wait_until(lambda: self.size() - start >= need, timeout, "the output to advance")
        end = self.size()
        return self.tone(end - need, end)


# --- the display ---

class Image:
    """A picture of the root window (RGB, from a PPM)."""

    def __init__(self, data):
        header = []
        pos = 0
        while len(header) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            header.append(data[pos:end])
            pos = end
        pos += 1
        assert header[0] == b"P6" and header[3] == b"255", header
        self.w, self.h = int(header[1]), int(header[2])
        self.px = data[pos:pos + self.w * self.h * 3]

    def pixel(self, x, y):
        i = (int(y) * self.w + int(x)) * 3
        return tuple(self.px[i:i + 3])

    def mean(self, x, y, w, h):
        total = [0, 0, 0]
        n = 0
        for yy in range(int(y), int(y + h)):
            for xx in range(int(x), int(x + w), 2):
                p = self.pixel(xx, yy)
                total[0] += p[0]
                total[1] += p[1]
                total[2] += p[2]
                n += 1
        return tuple(t / max(n, 1) for t in total)


def colour_distance(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


class Session:
    """One user's machine: display, tray, folders, services, and the program's runs."""

    def __init__(self, name, tray=True, search=None, search_host=None):
        if not ZOLTA or not os.access(ZOLTA, os.X_OK):
            raise E2EError("ZOLTA_BIN does not name the built program: %r" % ZOLTA)
        self.name = name
        self.procs = []
        self.extra_env = {}  # set before start(): the program's environment on top
        self.tmp = tempfile.mkdtemp(prefix="zolta-e2e-")
        self.dirs = {}
        for d in ("home", "data", "config", "cache", "runtime"):
            self.dirs[d] = os.path.join(self.tmp, d)
            os.makedirs(self.dirs[d])
        os.chmod(self.dirs["runtime"], 0o700)
        self.media = os.path.join(self.dirs["home"], "Music")
        os.makedirs(self.media)
        self.db = os.path.join(self.dirs["data"], "Zolta", "Zoltav5.db3")
        self.audio = AudioOut(os.path.join(self.tmp, "out.raw"))
        self.stats = RecordingServer()
        self.search = RecordingServer(search=search)
        self.search_host = search_host if search_host is not None else self.search.host
        self.display = None
        self.zolta = None
        self.shot_count = 0
        try:
            self._start_x()
            if tray:
                self._start_tray()
        except BaseException:
            self.close()
            raise

    # processes

    def spawn(self, argv, env=None, **kw):
        p = subprocess.Popen(argv, env=env or self.env(), stdin=subprocess.DEVNULL,
                             start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def env(self):
        e = {k: v for k, v in os.environ.items()
             if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "SESSION_MANAGER")}
        e.update({
            "DISPLAY": self.display or "",
            "HOME": self.dirs["home"], "XDG_DATA_HOME": self.dirs["data"],
            "XDG_CONFIG_HOME": self.dirs["config"], "XDG_CACHE_HOME": self.dirs["cache"],
            "XDG_RUNTIME_DIR": self.dirs["runtime"],
            "QT_QPA_PLATFORM": "xcb", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
            "SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": self.audio.path,
            "ZOLTA_STATS_HOST": self.stats.host, "ZOLTA_SITE_HOST": self.stats.host,
            "ZOLTA_SEARCH_HOST": self.search_host,
            # no session bus: nothing waits on one
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.tmp, "no-bus"),
        })
        e.update(self.extra_env)
        return e

    def _start_x(self):
        r, w = os.pipe()
        try:
            p = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x800x24",
                                  "-nolisten", "tcp", "-noreset"],
                                 pass_fds=(w,), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 start_new_session=True)
            self.procs.append(p)
            os.close(w)
            w = -1
            text = b""
            end = time.monotonic() + 15
            while not text.endswith(b"\n"):
                left = end - time.monotonic()
                if left <= 0 or not select.select([r], [], [], left)[0]:
                    raise E2EError("Xvfb gave no display number")
                chunk = os.read(r, 64)
                if not chunk:
                    raise E2EError("Xvfb ended before it gave a display number")
                text += chunk
            self.display = ":" + text.decode().strip()
        finally:
            os.close(r)
            if w >= 0:
                os.close(w)

    def _start_tray(self):
        self.spawn(["trayer", "--edge", "bottom", "--align", "left", "--widthtype", "pixel",
                    "--width", "120", "--heighttype", "pixel", "--height", "24",
                    "--SetDockType", "false", "--SetPartialStrut", "false"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: self.find_window("panel"), 10, "the tray host")

    def run(self, argv, timeout=10, check=True):
        r = subprocess.run(argv, env=self.env(), stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=timeout)
        if check and r.returncode != 0:
            raise E2EError("%s failed (%d): %s" % (argv[0], r.returncode, r.stderr))
        return r

    def start(self, *args, wait=True):
        """Starts the player with the given arguments and waits for its window."""
        log = open(os.path.join(self.tmp, "zolta-%d.log" % len(self.procs)), "w")
        self.zolta = self.spawn([ZOLTA, *args], stdout=log, stderr=subprocess.STDOUT)
        log.close()
        if wait:
            self.wait_window()
        return self.zolta

    def start_second(self, *args, timeout=60):
        """A second start: it must end by itself, with exit code 0, within timeout."""
        p = self.spawn([ZOLTA, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            return p.wait(timeout)
        except subprocess.TimeoutExpired:
            raise E2EError("a second start did not end within %d s" % timeout)

    def wait_exit(self, proc=None, timeout=15):
        proc = proc or self.zolta
        try:
            return proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise E2EError("the player did not end within %d s" % timeout)

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(p.pid, signal.SIGKILL)
                with contextlib.suppress(Exception):
                    p.wait(5)
        self.procs = []
        self.stats.close()
        self.search.close()
        if os.environ.get("ZOLTA_E2E_KEEP"):
            print("kept", self.tmp)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def logs(self):
        out = []
        for f in sorted(os.listdir(self.tmp)):
            if f.startswith("zolta-") and f.endswith(".log"):
                with open(os.path.join(self.tmp, f), errors="replace") as fh:
                    out.append("--- %s\n%s" % (f, fh.read()[-3000:]))
        return "\n".join(out)

    # windows

    def top_windows(self):
        """(id, name, x, y, w, h) of the root's children: the top-level windows."""
        r = self.run(["xwininfo", "-root", "-children"], check=False)
        wins = []
        for line in r.stdout.splitlines():
            line = line.strip()
            if not line.startswith("0x"):
                continue
            wid = line.split()[0]
            name = line.split('"')[1] if line.count('"') >= 2 else ""
            geo = [t for t in line.split() if "x" in t and "+" in t and not t.startswith("0x")]
            if not geo:
                continue
            g = geo[-2] if len(geo) >= 2 else geo[0]
            size, _, pos = g.partition("+")
            w, h = size.split("x")
            x, y = [int(v) for v in pos.replace("+-", "+-").split("+")]
            wins.append((wid, name, x, y, int(w), int(h)))
        return wins

    def mapped(self, wid):
        r = self.run(["xwininfo", "-id", wid], check=False)
        return "IsViewable" in r.stdout

    def find_window(self, name, w=None, h=None, mapped=True):
        for win in self.top_windows():
            if win[1] == name and (w is None or win[4] == w) and (h is None or win[5] == h):
                if not mapped or self.mapped(win[0]):
                    return win
        return None

    def main_window(self, mapped=True):
        return self.find_window("Zolta5", WINDOW_W, WINDOW_H, mapped)

    def wait_window(self, timeout=60):  # a start on a machine loaded at twice its cores
        def shown():
            if self.zolta.poll() is not None:
                raise E2EError("the player ended (%d) before its window showed\n%s"
                               % (self.zolta.returncode, self.logs()))
            return self.main_window()
        # The window is mapped first and centred after: wait for its place to settle.
        last = wait_until(shown, timeout, "the main window")
        end = time.monotonic() + timeout
        while True:
            time.sleep(0.3)
            now = shown()
            if now and last and now[2:4] == last[2:4]:
                break
            if time.monotonic() > end:
                raise E2EError("the main window did not settle")
            last = now
        self.window = now
        return self.window

    # The open dialog's title: Qt's own "Open", in the window's language.
    OPEN_DIALOG = "打开"

    def wait_dialog(self, prefix=OPEN_DIALOG, timeout=10):
        """Waits for a mapped top-level window whose title starts with prefix to settle in
        its place (it is mapped first and placed after)."""
        def find():
            return [w for w in self.top_windows()
                    if w[1].startswith(prefix) and self.mapped(w[0])]
        last = wait_until(find, timeout, "the window %r" % prefix)[0]
        end = time.monotonic() + timeout
        while True:
            time.sleep(0.3)
            now = find()
            if now and now[0][2:4] == last[2:4]:
                return now[0]
            if time.monotonic() > end:
                raise E2EError("the window %r did not settle" % prefix)
            last = now[0] if now else last

    def dialog_gone(self, prefix=OPEN_DIALOG, timeout=10):
        wait_until(lambda: not [w for w in self.top_windows()
                                if w[1].startswith(prefix) and self.mapped(w[0])],
                   timeout, "the window %r to close" % prefix)

    def refresh_window(self):
        """Re-reads the main window's place (it may have been moved or shown again)."""
        now = self.main_window(mapped=False)
        if now:
            self.window = now
        return now

    def screen_point(self, place, fresh=True):
        sx, sy = PLACES[place] if isinstance(place, str) else place
        _, _, wx, wy, _, _ = (fresh and self.refresh_window()) or self.window
        return int(round(wx + SURFACE_X + sx)), int(round(wy + SURFACE_Y + sy))

    # input

    def xdo(self, *args, timeout=10):
        return self.run(["xdotool", *[str(a) for a in args]], timeout=timeout)

    # The pointer glides to a place as a hand moves it, from an empty part of the top bar:
    # a hint shown by the last hover could lie over the next place and take the press, and
    # the stop there takes it away (leaving the window does not).
    NEUTRAL = (66, 40)

    def _glide(self, place, away=True, steps=6):
        sx, sy = PLACES[place] if isinstance(place, str) else place
        if not away:
            return ["mousemove", *self.screen_point((sx, sy))]
        nx, ny = self.NEUTRAL
        args = ["mousemove", *self.screen_point(self.NEUTRAL), "sleep", "0.08"]
        for i in range(1, steps + 1):
            p = (nx + (sx - nx) * i / steps, ny + (sy - ny) * i / steps)
            args += ["mousemove", *self.screen_point(p, fresh=False), "sleep", "0.015"]
        return args

    def move(self, place, away=True):
        self.xdo(*self._glide(place, away))
        time.sleep(0.15)

    def click(self, place, button=1, settle=0.3, away=True):
        """Glides the pointer to a place of the surface, lets the hover settle, clicks."""
        self.xdo(*self._glide(place, away), "sleep", "0.15", "click", button)
        time.sleep(settle)

    def click_screen(self, x, y, button=1, settle=0.3):
        self.xdo("mousemove", x, y, "sleep", "0.15", "click", button)
        time.sleep(settle)

    def type(self, text, delay=40):
        self.xdo("type", "--delay", delay, text, timeout=30 + len(text))

    def key(self, *keys):
        self.xdo("key", "--delay", 60, *keys)

    def wait_popup(self, timeout=5):
        """Waits for MsgPop to stand open: the left part of its "确定" button shows."""
        x, y = PLACES["msgBtnOk"]
        return self.wait_picture(lambda img: colour_distance(
            self.surface_pixel(img, (x - 24, y - 6)), (214, 214, 214)) < 30, timeout,
            "the question pop-up")

    def tray_menu_exit(self):
        """Right-clicks the tray icon and picks "退出"."""
        panel = wait_until(lambda: self.find_window("panel"), 5, "the tray panel")
        _, _, px, py, pw, ph = panel
        self.click_screen(px + 12, py + ph // 2, button=3, settle=0.5)
        menu = wait_until(lambda: [w for w in self.top_windows()
                                   if w[1] == "Zolta5" and w[4] > 30 and w[5] < 60
                                   and self.mapped(w[0])], 5, "the tray menu")[0]
        _, _, mx, my, mw, mh = menu
        self.click_screen(mx + mw // 2, my + mh // 2, settle=0.2)

    def tray_double_click(self):
        panel = wait_until(lambda: self.find_window("panel"), 5, "the tray panel")
        _, _, px, py, pw, ph = panel
        self.xdo("mousemove", px + 12, py + ph // 2, "sleep", "0.1", "click", "--repeat", 2,
                 "--delay", 80, 1)
        time.sleep(0.3)

    # pictures

    def grab(self):
        r = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env(),
                           capture_output=True, timeout=20)
        if r.returncode != 0:
            raise E2EError("import failed: %s" % r.stderr.decode(errors="replace"))
        return Image(r.stdout)

    def shot(self, label, whole=False):
        """Keeps a picture of the window (or the whole screen) in the shots folder and
        returns the root picture."""
        img = self.grab()
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            self.shot_count += 1
            out = os.path.join(SHOTS, "%s_%02d_%s.png" % (self.name, self.shot_count, label))
            args = ["convert", "ppm:-"]
            if not whole and self.zolta and getattr(self, "window", None):
                _, _, wx, wy, w, h = self.window
                args += ["-crop", "%dx%d+%d+%d" % (w, h, wx, wy), "+repage"]
            subprocess.run(args + [out], input=self.ppm_of(img), timeout=20, check=True)
        return img

    @staticmethod
    def ppm_of(img):
        return b"P6\n%d %d\n255\n" % (img.w, img.h) + img.px

    def surface_pixel(self, img, place):
        return img.pixel(*self.screen_point(place))

    def surface_mean(self, img, x, y, w, h):
        sx, sy = self.screen_point((x, y))
        return img.mean(sx, sy, w, h)

    def wait_picture(self, pred, timeout, what):
        return wait_until(lambda: (lambda img: img if pred(img) else None)(self.grab()),
                          timeout, what, interval=0.1)


# --- the test case base ---

import unittest


class E2ETest(unittest.TestCase):
    """Each test gets a bounded run time; its sessions are closed whatever happens."""

    LIMIT = 150  # seconds for one test, all waits included

    def setUp(self):
        def expired(signum, frame):
            raise E2EError("the test ran longer than %d s" % self.LIMIT)

        def ended(signum, frame):
            raise SystemExit("ended by signal %d" % signum)

        signal.signal(signal.SIGALRM, expired)
        signal.signal(signal.SIGTERM, ended)
        signal.alarm(self.LIMIT)
        self.addCleanup(signal.alarm, 0)

    def session(self, **kw):
        s = Session(self.id().split(".")[-1], **kw)
        self.addCleanup(s.close)
        self.addCleanup(lambda: print(s.logs()))
        return s
