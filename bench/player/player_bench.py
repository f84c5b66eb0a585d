#!/usr/bin/env python3
"""Whole-program figures of the real build/Zolta on its own Xvfb, each printed beside the
reference player (mpv --no-video --ao=null on the same file) measured in the same run, and in
the list figures Audacious with the same play list where it is installed.
Run by hand:  python3 bench/player/player_bench.py [build/Zolta] [--before old/Zolta] [--seconds N]
              [--runs N] [figure ...]
Figures: startup memory cpu cost add latency list (all when none is named). With --before, the
figures of cost, add, latency and list are taken of the other build too, in the same run. Each run starts its own
X server, tray host and stand-in services on 127.0.0.1 (the e2e harness) and reads /proc."""
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.dont_write_bytecode = True  # nothing written into the source tree
import e2e_harness as h  # noqa: E402

MPV = shutil.which("mpv")
AUDACIOUS = shutil.which("audacious")  # the bench's second reference, where installed
ROWS = []
BUILDS = []  # (label, program) the add and list figures are taken of
AUDACIOUS_LIST = {}  # n: Audacious's (start to painted, memory), taken once a run
LABEL = ""
COST_SECONDS = 60.0  # --seconds N: each state of the cost figure over N s


def report(figure, value, unit, reference, goal, ok):
    figure = LABEL + figure
    ROWS.append((figure, value, unit, reference, goal, ok))
    print("%-52s %10s %-4s | mpv %-36s | goal %-16s %s" % (
        figure, value, unit, reference, goal, "ok" if ok else "MISSED"), flush=True)


# --- /proc readings ---

THREAD_NS = {}  # pid: {tid: the latest schedstat reading of each thread seen}


def cpu_ns(pid):
    """Time on a CPU of every thread of pid, in ns, from schedstat (exact). A thread that
    ended since an earlier reading (an idle pool thread expires) counts with its last
    reading, so that its time does not leave the sum with it."""
    seen = THREAD_NS.setdefault(pid, {})
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                seen[tid] = int(f.read().split()[0])
        except OSError:
            pass
    return sum(seen.values())


def cpu_share(pid, seconds):
    """Percent of one core used by pid over the next seconds."""
    a, t = cpu_ns(pid), time.monotonic()
    time.sleep(seconds)
    b, u = cpu_ns(pid), time.monotonic()
    return 100.0 * (b - a) / 1e9 / (u - t)


def writes(pid):
    with open("/proc/%d/io" % pid) as f:
        return int([l for l in f if l.startswith("syscw:")][0].split()[1])


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        kb = int([l for l in f if l.startswith("VmRSS:")][0].split()[1])
    return kb / 1024.0


def xvfb_pid(s):
    return s.procs[0].pid  # the session's first process is its X server


# --- the reference player ---

class Mpv:
    def __init__(self, path, ipc=None, extra=()):
        args = [MPV, "--no-video", "--ao=null", "--no-config", "--really-quiet",
                "--no-terminal", *extra]
        if ipc:
            args += ["--idle=yes", "--input-ipc-server=" + ipc]
        if path:
            args.append(path)
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)

    def close(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait(5)


def mpv_cpu(path, seconds):
    m = Mpv(path)
    try:
        time.sleep(1.5)
        return cpu_share(m.proc.pid, seconds), rss_mb(m.proc.pid)
    finally:
        m.close()


def mpv_start_to_playing(path, extra=()):
    """Start of mpv to its first audio being played (its "playback-restart" event)."""
    sock = tempfile.mktemp(prefix="mpv-bench-")
    began = time.monotonic()
    m = Mpv(None, ipc=sock, extra=extra)
    try:
        h.wait_until(lambda: os.path.exists(sock), 10, "mpv's socket", interval=0.002)
        c = socket.socket(socket.AF_UNIX)
        c.connect(sock)
        c.sendall((json.dumps({"command": ["loadfile", path]}) + "\n").encode())
        sent = time.monotonic()
        buf = b""
        c.settimeout(10)
        while b"playback-restart" not in buf:
            buf += c.recv(65536)
        done = time.monotonic()
        c.close()
        return done - began, done - sent
    finally:
        m.close()
        if os.path.exists(sock):
            os.unlink(sock)


# --- the program ---

def songs(n, media):
    return [("Song %06d" % i, os.path.join(media, "s%06d.mp3" % i), "Album %d" % (i % 500),
             "Singer %d" % (i % 3000), 200) for i in range(n)]


def window_painted(s):
    """The main window is mapped and shows more than the empty (black) surface."""
    win = s.main_window()
    if not win:
        return None
    grab = (["xwd", "-silent", "-id", win[0]] if shutil.which("xwd")
            else ["import", "-window", win[0], "ppm:-"])
    r = subprocess.run(grab, env=s.env(), capture_output=True, timeout=10)
    return win if r.returncode == 0 and r.stdout.count(b"\x00") < len(r.stdout) * 0.6 else None


def warm_session(name, n, tray=False):
    """A session whose player has started once (file types registered, icons made, as on
    any start but the first) and whose store then got n songs."""
    s = h.Session(name, tray=tray)
    try:
        s.extra_env = {"SDL_AUDIODRIVER": "dummy"}
        s.start()
        s.zolta.terminate()
        s.wait_exit()
        h.fill_store(s.db, songs(n, s.media))
        return s
    except BaseException:
        s.close()
        raise


def start_time(s):
    """Seconds from the start of the program to its window mapped, and to it painted."""
    began = time.monotonic()
    s.start(wait=False)
    h.wait_until(lambda: s.main_window(), 60, "the window", interval=0.005)
    mapped = time.monotonic() - began
    h.wait_until(lambda: window_painted(s), 60, "the first paint", interval=0.01)
    painted = time.monotonic() - began
    s.window = s.main_window()
    return mapped, painted


def bench_startup(tone):
    ref = statistics.median(mpv_start_to_playing(tone)[0] for _ in range(3))
    for n, goal in ((0, None), (10000, 0.5), (100000, 3.0)):
        s = warm_session("bench-start-%d" % n, n)
        runs = []
        try:
            for _ in range(3):
                runs.append(start_time(s))
                s.zolta.terminate()
                s.wait_exit(timeout=30)
        finally:
            s.close()
        for i, what in ((0, "mapped"), (1, "painted")):
            value = statistics.median(r[i] for r in runs)
            report("start to window shown, %d songs (%s)" % (n, what), "%.3f" % value, "s",
                   "%.3f s to play" % ref, "<= %.1f s" % goal if goal else "-",
                   goal is None or value <= goal)


def bench_memory(tone):
    s = warm_session("bench-memory", 10000)
    try:
        start_time(s)
        time.sleep(2.0)
        mine = rss_mb(s.zolta.pid)
        _, ref = mpv_cpu(tone, 0.5)
        report("resident memory, 10000 songs listed", "%.1f" % mine, "MB", "%.1f MB" % ref,
               "<= 150 MB", mine <= 150)
    finally:
        s.close()


def playing_session(tone, driver="dummy"):
    s = h.Session("bench-cpu")
    s.extra_env = {"SDL_AUDIODRIVER": driver}
    h.fill_store(s.db, [("Tone", tone, "", "Bench", 120)])
    s.start()
    return s


def bench_cpu(tone, seconds=10.0):
    ref, _ = mpv_cpu(tone, seconds)
    refs = "%.2f %%" % ref

    s = playing_session(tone)
    try:
        pid, x = s.zolta.pid, xvfb_pid(s)
        time.sleep(1.0)

        def measure(label, goal, limit):
            time.sleep(1.0)
            w0, x0 = writes(pid), cpu_ns(x)
            share = cpu_share(pid, seconds)
            wrote, xcpu = writes(pid) - w0, (cpu_ns(x) - x0) / 1e9 / seconds * 100
            report(label, "%.2f" % share, "%", refs, goal, share <= limit)
            print("%52s X writes %d in %.0f s, X server %.2f %% of a core" % (
                "", wrote, seconds, xcpu), flush=True)
            return share, wrote

        measure("CPU stopped, window shown (list page)", "< 0.2 %", 0.2)
        s.click("btnClose", settle=0.5)
        measure("CPU stopped, window hidden", "< 0.2 %", 0.2)
        s.tray_double_click()
        h.wait_until(lambda: s.main_window(), 5, "the window back")

        s.click(h.row_place(0), settle=1.5)  # plays, now-playing page
        measure("CPU playing, now-playing page shown", "<= 2 x mpv", 2 * ref)
        s.click("btnPlay", settle=0.5)
        share, wrote = measure("CPU paused, window shown", "< 0.5 %", 0.5)
        print("%52s frames painted while paused: %s" % (
            "", "none (no X writes)" if wrote == 0 else "some (%d X writes)" % wrote))
        s.click("btnPlay", settle=0.5)
        s.click("btnClose", settle=0.5)
        measure("CPU playing, window hidden to the tray", "<= 1.0 x mpv", ref)
    finally:
        s.close()


COST_STATES = ("stopped, window shown", "playing, now-playing page shown",
               "playing, list page shown", "paused, window shown",
               "playing, window hidden to the tray")
COST_GOALS = {COST_STATES[0]: ("<= 0.2 %", lambda v, ref: v <= 0.2),
              COST_STATES[1]: ("<= 1.5 x mpv", lambda v, ref: v <= 1.5 * ref),
              COST_STATES[2]: ("<= 1.0 x mpv", lambda v, ref: v <= ref),
              COST_STATES[3]: ("<= 0.3 %", lambda v, ref: v <= 0.3),
              COST_STATES[4]: ("<= 1.0 x mpv", lambda v, ref: v <= ref)}
COST_RUNS = 1  # --runs N: each figure of cost is the median of N runs


def cost_states(tone, seconds):
    """The window's cost in each state a user leaves it in: {state: (per cent of one core,
    its X server's per cent)} over seconds each. The pointer rests outside the window."""
    s = playing_session(tone)
    out = {}
    try:
        pid, x = s.zolta.pid, xvfb_pid(s)

        def measure(state):
            s.xdo("mousemove", 2, 2)  # off the window: no hover, no hint
            time.sleep(1.5)
            x0 = cpu_ns(x)
            share = cpu_share(pid, seconds)
            out[state] = (share, (cpu_ns(x) - x0) / 1e9 / seconds * 100)

        measure(COST_STATES[0])
        s.click(h.row_place(0), settle=1.5)  # plays, the now-playing page
        measure(COST_STATES[1])
        s.click("btnReturn", settle=1.0)
        measure(COST_STATES[2])
        s.click(h.row_place(0), settle=1.5)
        s.click("btnPlay", settle=0.5)
        measure(COST_STATES[3])
        s.click("btnPlay", settle=0.5)
        s.click("btnClose", settle=0.5)
        measure(COST_STATES[4])
    finally:
        s.close()
    return out


def audacious_cost(tone, seconds):
    """Audacious (Qt interface, SDL output on SDL's dummy driver) on its own X server:
    {state: (per cent, X server's per cent)}; hidden is its headless mode. None where it is
    not installed."""
    if not AUDACIOUS:
        return None
    s = h.Session("bench-audacious-cost", tray=False)
    try:
        env = s.env()
        env["SDL_AUDIODRIVER"] = "dummy"
        quiet = dict(env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        first = s.spawn([AUDACIOUS, "-Q"], **quiet)  # makes its plug-in registry
        registry = os.path.join(s.dirs["config"], "audacious", "plugin-registry")
        time.sleep(3)
        first.send_signal(signal.SIGTERM)
        first.wait(30)
        blocks, out_plugin = [], None
        for line in open(registry).read().splitlines():
            if line.startswith(("output ", "general ", "input ", "effect ", "vis ",
                                "transport ", "playlist ", "iface ")):
                out_plugin = line if line.startswith("output ") else None
            if line.startswith("enabled ") and out_plugin:
                line = "enabled %d" % ("sdlout" in out_plugin)
            blocks.append(line)
        with open(registry, "w") as f:
            f.write("\n".join(blocks) + "\n")
        out = {}

        def measure(pid, state):
            time.sleep(1.5)
            x0 = cpu_ns(xvfb_pid(s))
            share = cpu_share(pid, seconds)
            out[state] = (share, (cpu_ns(xvfb_pid(s)) - x0) / 1e9 / seconds * 100)

        def stop(p):
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(30)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait(5)

        p = s.spawn([AUDACIOUS, "-Q", tone], **quiet)
        win = h.wait_until(lambda: [w for w in s.top_windows()
                                    if "Audacious" in w[1] and w[4] > 200], 60,
                           "Audacious's window")[0]
        time.sleep(2.0)
        measure(p.pid, COST_STATES[1])
        # its pause and stop buttons, as its window lays out at 800 pixels
        s.xdo("mousemove", "--window", win[0], 163, 42, "click", 1)
        s.xdo("mousemove", 2, 2)
        measure(p.pid, COST_STATES[3])
        s.xdo("mousemove", "--window", win[0], 197, 42, "click", 1)
        s.xdo("mousemove", 2, 2)
        measure(p.pid, COST_STATES[0])
        stop(p)
        p = s.spawn([AUDACIOUS, "-H", tone], **quiet)
        time.sleep(2.0)
        measure(p.pid, COST_STATES[4])
        stop(p)
        return out
    finally:
        s.close()


def bench_cost(tone, seconds=None):
    """The window's cost in each state, per cent of one core over seconds (the median of
    --runs runs), beside mpv playing the same file without a window and Audacious, each
    measured in the same run; each program's X server (its own Xvfb) is given apart. With
    --before, both builds are measured in each run, one after the other."""
    seconds = seconds or COST_SECONDS
    builds = BUILDS or [("", h.ZOLTA)]
    runs = {b: [] for b, _ in builds}
    refs, auds = [], []
    for run in range(COST_RUNS):
        refs.append(mpv_cpu(tone, seconds)[0])
        aud = audacious_cost(tone, seconds)
        if aud:
            auds.append(aud)
        for build, program in builds:
            h.ZOLTA = program
            runs[build].append(cost_states(tone, seconds))
        print("%52s run %d of %d: mpv %.2f %%, load %s" % (
            "", run + 1, COST_RUNS, refs[-1], open("/proc/loadavg").read().split()[0]),
            flush=True)
    ref = statistics.median(refs)
    global LABEL
    for build, _ in builds:
        LABEL = "[%s] " % build if build else ""
        for state in COST_STATES:
            share = statistics.median(r[state][0] for r in runs[build])
            xshare = statistics.median(r[state][1] for r in runs[build])
            aud = ""
            if auds and state in auds[0]:
                aud = "; Audacious %.2f %% (X %.2f %%)" % (
                    statistics.median(a[state][0] for a in auds),
                    statistics.median(a[state][1] for a in auds))
            goal, ok = COST_GOALS[state]
            report("cost: " + state, "%.2f" % share, "%", "%.2f %%%s" % (ref, aud), goal,
                   ok(share, ref))
            print("%52s X server %.2f %% of a core; runs %s" % (
                "", xshare, " ".join("%.2f" % r[state][0] for r in runs[build])), flush=True)
    LABEL = ""


def bench_add(tone, stored=100000, added=1000):
    s = h.Session("bench-add", tray=False)
    try:
        s.extra_env = {"SDL_AUDIODRIVER": "dummy"}
        folder = os.path.join(s.media, "new")
        os.makedirs(folder)
        small = h.write_tone(os.path.join(s.media, "small.wav"), 440, 0.05)
        for i in range(added):
            shutil.copyfile(small, os.path.join(folder, "n%04d.wav" % i))
        h.fill_store(s.db, songs(stored, s.media))
        s.start()
        s.click("btnAdd", settle=0.5)
        s.wait_dialog(timeout=60)
        s.type(folder + "/")
        s.key("Return")
        time.sleep(2.0)
        s.key("shift+Tab")
        s.key("ctrl+a")
        time.sleep(1.0)
        # The window answers again once the rows are built: a press on btnSet queued right
        # after the dialog closes reports its click when the add handler has returned.
        probe = s.screen_point("btnSet")
        began = time.monotonic()
        s.xdo("key", "Return")
        s.xdo("mousemove", *probe, "click", 1)
        count = lambda: h.read_store(s.db, "select count(*) from quavel_lst", timeout=2)[0][0]
        s.stats.wait_click("btnSet", timeout=120)
        shown = [r["time"] for r in s.stats.snapshot()
                 if r["fields"].get("btnName") == "btnSet"][0] - began
        h.wait_until(lambda: count() >= stored + added, 300, "the batch stored", interval=0.05)
        stored_s = time.monotonic() - began
        assert count() == stored + added
    finally:
        s.close()
    # the reference: mpv given the same 1 000 files as a play list, to its first sound
    tmp = tempfile.mkdtemp(prefix="mpv-list-")
    try:
        small = h.write_tone(os.path.join(tmp, "small.wav"), 440, 0.05)
        for i in range(added):
            shutil.copyfile(small, os.path.join(tmp, "n%04d.wav" % i))
        h.write_tone(os.path.join(tmp, "n0000.wav"), 440, 2)
        listing = os.path.join(tmp, "list.m3u")
        with open(listing, "w") as f:
            f.write("\n".join(os.path.join(tmp, "n%04d.wav" % i) for i in range(added)))
        _, ref = mpv_start_to_playing(listing)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    report("add %d files into %d: rows shown" % (added, stored), "%.3f" % shown, "s",
           "%.3f s list to play" % ref, "<= 0.5 s", shown <= 0.5)
    report("add %d files into %d: batch stored" % (added, stored), "%.3f" % stored_s, "s",
           "%.3f s list to play" % ref, "<= 3 s", stored_s <= 3.0)


def answered(s, *steps):
    """Seconds from the start of the xdotool steps until the window has handled them: a
    click on btnSet queued right behind them reports itself once the handlers before it
    have returned (xdotool's own start counts in the figure)."""
    before = s.stats.clicks().count("btnSet")
    probe = s.screen_point("btnSet")
    began = time.monotonic()
    s.xdo(*steps, "mousemove", *probe, "click", 1, timeout=120)
    s.stats.wait_click("btnSet", timeout=120, count=before + 1)
    done = [r["time"] for r in s.stats.snapshot()
            if r["fields"].get("oper") == "click" and r["fields"].get("btnName") == "btnSet"]
    took = done[before] - began
    time.sleep(1.0)  # the page's flip (0.6 s) ends; a click during it is not taken
    s.click("btnOK", settle=1.2)  # back from the settings page
    return took


def audacious_list(n, runs=3):
    """Audacious with a play list of the same n songs, its tags kept in its own play-list
    file as a second start finds them: seconds from its start to its window painted (median
    of runs), and its resident memory 2 s later. None where it is not installed."""
    if not AUDACIOUS:
        return None
    s = h.Session("bench-audacious-%d" % n, tray=False)
    try:
        folder = os.path.join(s.dirs["config"], "audacious", "playlists")
        os.makedirs(folder)
        q = urllib.parse.quote
        with open(os.path.join(folder, "1000.audpl"), "w") as f:
            f.write("title=Bench\n")
            for title, path, album, singer, seconds in songs(n, s.media):
                f.write("uri=file://%s\ntitle=%s\nartist=%s\nalbum=%s\nlength=%d\n" % (
                    q(path), q(title), q(singer), q(album), seconds * 1000))
        with open(os.path.join(folder, "order"), "w") as f:
            f.write("1000")

        def window():
            for win in s.top_windows():
                if win[1].startswith("Audacious") and win[4] > 200 and s.mapped(win[0]):
                    return win
            return None

        def painted():
            win = window()
            if not win:
                return None
            r = subprocess.run(["import", "-window", win[0], "ppm:-"], env=s.env(),
                               capture_output=True, timeout=10)
            return r.returncode == 0 and r.stdout.count(b"\x00") < len(r.stdout) * 0.6

        times, rss = [], 0.0
        for i in range(runs + 1):  # the first start makes its settings; not counted
            began = time.monotonic()
            p = s.spawn([AUDACIOUS], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            h.wait_until(painted, 60, "Audacious painted", interval=0.01)
            took = time.monotonic() - began
            time.sleep(2.0)
            if i:
                times.append(took)
                rss = rss_mb(p.pid)
            p.terminate()
            try:
                p.wait(30)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait(5)
        return statistics.median(times), rss
    finally:
        s.close()


def bench_list(tone):
    """A list of 10 000 and 100 000 songs: start to painted and resident memory, and at
    100 000 a search key matching every song, 100 wheel notches and clearing."""
    for build, program in BUILDS or [("", h.ZOLTA)]:
        global LABEL
        LABEL, h.ZOLTA = ("[%s] " % build) if build else "", program
        ref_start = statistics.median(mpv_start_to_playing(tone)[0] for _ in range(3))
        _, ref_rss = mpv_cpu(tone, 0.5)
        empty = None
        for n, start_goal, rss_goal in ((0, None, None), (10000, 0.4, 75), (100000, 1.0, 110)):
            if n not in AUDACIOUS_LIST:
                AUDACIOUS_LIST[n] = audacious_list(n)
            aud = AUDACIOUS_LIST[n]
            aud_start = "; Audacious %.3f s" % aud[0] if aud else ""
            aud_rss = "; Audacious %.1f MB" % aud[1] if aud else ""
            s = warm_session("bench-list-%d" % n, n)
            try:
                runs = []
                for _ in range(3):
                    runs.append(start_time(s)[1])
                    time.sleep(2.0)
                    rss = rss_mb(s.zolta.pid)
                    s.zolta.terminate()
                    s.wait_exit(timeout=60)
                painted = statistics.median(runs)
                if n == 0:
                    empty = rss
                    report("resident memory, empty list", "%.1f" % rss, "MB",
                           "%.1f MB%s" % (ref_rss, aud_rss), "-", True)
                    report("start to painted, empty list", "%.3f" % painted, "s",
                           "%.3f s to play%s" % (ref_start, aud_start), "-", True)
                    continue
                report("start to painted, %d songs" % n, "%.3f" % painted, "s",
                       "%.3f s to play%s" % (ref_start, aud_start), "<= %.1f s" % start_goal,
                       painted <= start_goal)
                report("resident memory, %d songs" % n, "%.1f" % rss, "MB",
                       "%.1f MB%s" % (ref_rss, aud_rss), "<= %d MB" % rss_goal,
                       rss <= rss_goal)
                if n != 100000:
                    continue
                s.start()
                s.move(h.row_place(2))
                wheel = answered(s, "click", "--repeat", 100, "--delay", 1, 5)
                report("100 wheel notches, %d songs (to settled)" % n, "%.3f" % wheel, "s",
                       "-", "-", True)
                s.click("btnLocalSearch", settle=0.8)
                s.click("hudtextSearch", settle=0.3)
                search = answered(s, "key", "s")
                report("search key matching all %d songs" % n, "%.3f" % search, "s", "-",
                       "<= 0.05 s", search <= 0.05)
            finally:
                s.close()
            # Clearing, in a start of its own. The answer's click is followed by the
            # question's 0.3 s slide out (clicks meanwhile go to the question); the clear's
            # own statistic tells when the handler has begun, and a probe then tells when
            # the window answers again. The same probe on the idle window is given beside.
            s = warm_session("bench-clear-%d" % n, n)
            try:
                s.start()
                idle = answered(s)
                s.click("btnClearlist", settle=0.8)
                s.xdo("mousemove", *s.screen_point("msgBtnOk"), "click", 1)
                h.wait_until(lambda: "btnClearlist" in s.stats.clicks(), 60,
                             "the clear begun", interval=0.002)
                clear = answered(s)
                report("clearing %d songs (to the window answering)" % n, "%.3f" % clear, "s",
                       "probe on the idle window %.3f s" % idle, "<= 0.05 s", clear <= 0.05)
                time.sleep(2.0)
                after = rss_mb(s.zolta.pid)
                report("resident memory after clearing %d songs" % n, "%.1f" % after, "MB",
                       "empty list %.1f MB" % empty, "<= empty + 10 MB",
                       after <= empty + 10)
            finally:
                s.close()
    LABEL = ""


def bench_latency(tone, runs=5):
    """The release of a click on btnNext while a silent song plays, to the next song's first
    sample at the output (SDL's disk output, read as it grows; its driver writes 46 ms of
    sound at a time, so a figure holds up to that much of the device's own period). The
    time to start xdotool counts in the figure."""
    silent = h.write_tone(tone + ".silent.wav", 0, 120)
    ref = statistics.median(mpv_start_to_playing(tone)[1] for _ in range(3))
    s = h.Session("bench-latency", tray=False)
    try:
        h.fill_store(s.db, [("Silence", silent, "", "Bench", 120),
                            ("Tone", tone, "", "Bench", 120)])
        h.set_config(s.db, con_circle=1001)
        s.start()
        out = []
        for _ in range(runs):
            s.click(h.row_place(0), settle=1.5)  # the silent song, from the list page
            s.move("btnNext")
            time.sleep(0.8)
            s.xdo("mousedown", 1)  # the click happens on the release
            time.sleep(0.3)
            start = s.audio.size()
            began = time.monotonic()
            release = subprocess.Popen(["xdotool", "mouseup", "1"], env=s.env())
            first = None
            end = began + 5
            pos = start
            while time.monotonic() < end and first is None:
                size = s.audio.size()
                if size > pos:
                    if s.audio.loud_frames(pos, size, threshold=50):
                        first = time.monotonic()
                    pos = size
                time.sleep(0.0005)
            release.wait(5)
            if first is None:
                raise h.E2EError("no sound after btnNext")
            out.append(first - began)
            s.click("btnReturn", settle=1.8)
    finally:
        s.close()
    value = statistics.median(out)
    report("btnNext to first sample at the output (median of %d)" % runs,
           "%.1f" % (value * 1000), "ms", "%.1f ms load to play" % (ref * 1000), "<= 50 ms",
           value <= 0.05)
    print("%52s each: %s ms" % ("", " ".join("%.0f" % (v * 1000) for v in out)))


def main():
    global LABEL
    args = sys.argv[1:]
    if args and os.path.isfile(args[0]):
        h.ZOLTA = os.path.abspath(args.pop(0))
    elif not h.ZOLTA:
        h.ZOLTA = os.path.join(ROOT, "build", "Zolta")
    if "--seconds" in args:
        i = args.index("--seconds")
        global COST_SECONDS
        COST_SECONDS = float(args[i + 1])
        del args[i:i + 2]
    if "--runs" in args:
        i = args.index("--runs")
        global COST_RUNS
        COST_RUNS = int(args[i + 1])
        del args[i:i + 2]
    if "--before" in args:
        i = args.index("--before")
        BUILDS.append(("before", os.path.abspath(args[i + 1])))
        BUILDS.append(("after", h.ZOLTA))
        del args[i:i + 2]
    if not MPV:
        sys.exit("mpv is not installed (scripts/install-deps.sh installs it)")
    figures = args or ["startup", "memory", "cpu", "cost", "add", "latency", "list"]
    work = tempfile.mkdtemp(prefix="zolta-bench-")
    after = h.ZOLTA
    try:
        tone = h.write_tone(os.path.join(work, "tone.wav"), 440, 120)
        for name in figures:
            if name in ("add", "latency") and BUILDS:
                for build, program in BUILDS:
                    LABEL, h.ZOLTA = "[%s] " % build, program
                    globals()["bench_" + name](tone)
                LABEL, h.ZOLTA = "", after
                continue
            globals()["bench_" + name](tone)
            h.ZOLTA = after
    finally:
        shutil.rmtree(work, ignore_errors=True)
    missed = [r[0] for r in ROWS if not r[5]]
    print("\n%d figures, %d missed%s" % (len(ROWS), len(missed),
                                        (": " + "; ".join(missed)) if missed else ""))


if __name__ == "__main__":
    main()
