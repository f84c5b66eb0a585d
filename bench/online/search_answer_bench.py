#!/usr/bin/env python3
"""The real build/Zolta against a search service on 127.0.0.1 whose answer is 85 000 empty
objects in songList (under the answer size cap): the seconds from the answer sent to its rows
shown, and the whole program's resident memory before the search, once the rows show, and once
the list is cleared by a search with no results. Run by hand:
    python3 bench/online/search_answer_bench.py [build/Zolta]
It starts its own X server and services through the e2e harness and reads /proc."""
import http.server
import json
import os
import sys
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.dont_write_bytecode = True  # nothing written into the source tree
if len(sys.argv) > 1:
    os.environ["ZOLTA_BIN"] = os.path.abspath(sys.argv[1])
os.environ.setdefault("ZOLTA_BIN", os.path.join(ROOT, "build", "Zolta"))
import e2e_harness as h  # noqa: E402

EMPTY_OBJECTS = 85000
ANSWERS = {
    "big": ("{\"songList\":[" + ",".join(["{}"] * EMPTY_OBJECTS) + "]}").encode(),
    "one": b"{\"songList\":[{}]}",
    "none": b"{\"songList\":[]}",
}
# The dash ("name-singer" of an empty result) of the first result row, in surface units.
ROW0_DASH = (66, 44.5 + 2 + 20, 14, 8)


class SearchService:
    """Answers the search path by the query's text and records when each answer went out."""

    def __init__(self):
        self.sent = {}
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *a):
                pass

            def do_GET(self):
                u = urllib.parse.urlsplit(self.path)
                query = dict(urllib.parse.parse_qsl(u.query)).get("query", "")
                body = ANSWERS.get(query, b"{}")
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                self.wfile.flush()
                owner.sent[query] = time.monotonic()

        self.httpd = h._Server(("127.0.0.1", 0), Handler)
        self.host = "127.0.0.1:%d" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        kb = int([l for l in f if l.startswith("VmRSS:")][0].split()[1])
    return kb / 1024.0


def settled_rss(pid, seconds=1.0, timeout=20):
    """Resident memory once it has kept within 0.5 MB for the given seconds."""
    end = time.monotonic() + timeout
    start, low, high = time.monotonic(), rss_mb(pid), rss_mb(pid)
    while time.monotonic() < end:
        time.sleep(0.05)
        now = rss_mb(pid)
        low, high = min(low, now), max(high, now)
        if high - low > 0.5:
            start, low, high = time.monotonic(), now, now
        elif time.monotonic() - start >= seconds:
            return now
    return rss_mb(pid)


def main():
    service = SearchService()
    s = h.Session("search_answer_bench", tray=False, search_host=service.host)
    try:
        s.extra_env = {"SDL_AUDIODRIVER": "dummy"}
        s.start()
        pid = s.zolta.pid

        def search(text):
            s.click("textSearch", settle=0.2)  # a release in the box selects its whole text
            s.type(text)
            s.key("Return")
            return h.wait_until(lambda: service.sent.get(text), 30, "the answer to " + text)

        def dash_shows(img):
            return h.colour_distance(s.surface_mean(img, *ROW0_DASH), empty_row) > 8

        def shown_after(text):
            sent = search(text)
            h.wait_until(lambda: dash_shows(s.grab()), 60, "the rows of " + text, interval=0.02)
            return time.monotonic() - sent

        s.click("btnSearch", settle=0.8)
        search("none")
        empty_row = s.surface_mean(s.grab(), *ROW0_DASH)
        before = settled_rss(pid)

        big = shown_after("big")
        peak = rss_mb(pid)
        shown = settled_rss(pid)
        s.shot("big_answer_shown")

        search("none")
        h.wait_until(lambda: not dash_shows(s.grab()), 60, "the cleared list", interval=0.02)
        cleared = settled_rss(pid)
        s.shot("list_cleared")
        # The same wait for an answer of one empty object: what the picture grabs take.
        one = shown_after("one")

        print("answer of %d empty objects (%d KiB)" % (EMPTY_OBJECTS, len(ANSWERS["big"]) // 1024))
        print("  answer sent to rows shown        %8.3f s (one empty object: %.3f s)" % (big, one))
        print("  resident before the search       %8.1f MB" % before)
        print("  resident as the rows showed      %8.1f MB" % peak)
        print("  resident with the rows shown     %8.1f MB" % shown)
        print("  resident once the list cleared   %8.1f MB (%+.1f MB)" % (cleared, cleared - before))
    finally:
        s.close()
        service.close()


if __name__ == "__main__":
    main()
