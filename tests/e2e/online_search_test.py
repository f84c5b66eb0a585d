"""Searching the music service from the online page: typed text sent on Return, results
shown as rows, a result picked into the local list and played; and a search service that
is dead or silent, after which the window still answers."""
import os
import time

from e2e_harness import (PLACES, ClosedPort, E2ETest, RecordingServer, colour_distance,
                         read_store, row_place, wait_until, write_mp3)

# The first result row of OLListBox, and a patch of its text.
ROW0_TEXT = (70, 44.5 + 2 + 10, 200, 30)


def search_request(r, query):
    return r["path"] == "/tm/search/search.html" and r["query"].get("query") == query


class OnlineSearchTest(E2ETest):
    def results(self, media):
        return {"moon river": [
            {"name": "Moon River", "singer": "Andy", "duration": "0:30", "album": "Night",
             "file": write_mp3(os.path.join(media, "moon.mp3"), 523, 30)},
            {"name": "River Flows", "singer": "Yiruma", "duration": "0:30", "album": "First",
             "file": write_mp3(os.path.join(media, "river.mp3"), 784, 30)},
        ]}

    def search(self, s, text):
        s.click("btnSearch", settle=0.8)
        s.stats.wait_click("btnSearch")
        s.click("textSearch", settle=0.2)  # a release in the box selects its whole text
        s.type(text)
        s.key("Return")

    def test_search_on_return_and_pick_a_result(self):
        s = self.session()
        s.search.search = self.results(s.media)
        s.start()
        self.search(s, "moon river")
        hit = s.search.wait_request(lambda r: search_request(r, "moon river"), 10,
                                    "the search request")[0]
        self.assertEqual(hit["query"].get("page"), "0")
        self.assertIn("query=moon%20river", hit["raw_query"])
        s.stats.wait_click("btnOL")
        empty = s.grab()
        time.sleep(0.3)
        shown = s.shot("online_results")
        self.assertGreater(colour_distance(s.surface_mean(shown, *ROW0_TEXT),
                                           s.surface_mean(empty, 5, 120, 40, 40)), 4)

        # the first result: a new local row, stored with its address, the now-playing page
        s.click(row_place(0, x=200), settle=0.3)
        s.stats.wait_click("OLListBox")
        url = "http://%s/song/" % s.search.host
        rows = wait_until(lambda: read_store(s.db, "select s_title, s_singer, s_artist, s_url,"
                                             " s_ltime, s_path from quavel_lst"),
                          10, "the picked song in the store")
        self.assertEqual(len(rows), 1)
        title, singer, album, stored_url, seconds, path = rows[0]
        self.assertEqual((title, singer, album, seconds, path), ("Moon River", "Andy", "Night",
                                                                 30, ""))
        self.assertTrue(stored_url.startswith(url), stored_url)
        # the stream comes from the search service's address and is heard
        s.search.wait_request(lambda r: r["path"].startswith("/song/"), 10, "the stream")
        s.audio.wait_tone(523, timeout=15, what="the online song")
        s.shot("now_playing_online_song")

        # back to the list page: the picked song is the list's one row
        s.click("btnReturn", settle=1.8)
        s.stats.wait_click("btnReturn")
        s.shot("list_with_online_song")

    def test_paging_buttons_dim_while_they_cannot_be_used(self):
        s = self.session()
        song = write_mp3(os.path.join(s.media, "tone.mp3"), 440, 5)
        s.search.search = {"many": [{"name": "Song %d" % i, "singer": "S", "duration": "0:05",
                                     "album": "A", "file": song} for i in range(19)]}
        s.start()
        self.search(s, "many")
        s.search.wait_request(lambda r: search_request(r, "many"), 10, "the search request")
        s.stats.wait_click("btnOL")

        def arrow(img, name):  # the brightest pixel of the arrow's square
            x, y = s.screen_point(PLACES[name], fresh=False)
            return max(sum(img.pixel(x + i, y + j)) / 3 for i in range(-16, 16) for j in range(-16, 16))

        # the first page: no way back (dimmed), a way on (white)
        first = s.wait_picture(lambda img: arrow(img, "btnOLnext") > 230, 10, "the next arrow")
        s.shot("first_page_back_dimmed")
        self.assertLess(arrow(first, "btnOLper"), 180)
        s.click("btnOLnext", settle=0.2)
        s.search.wait_request(lambda r: search_request(r, "many") and r["query"].get("page") == "1",
                              10, "the second page's request")
        s.move(s.NEUTRAL, away=False)
        # the second page: both ways open
        s.wait_picture(lambda img: arrow(img, "btnOLper") > 230, 10, "the back arrow lit")
        s.shot("second_page_both_lit")

    def test_dead_and_silent_search_services(self):
        for kind in ("dead", "silent"):
            with self.subTest(kind):
                closed = ClosedPort()
                self.addCleanup(closed.close)
                silent = RecordingServer(silent=True)
                self.addCleanup(silent.close)
                s = self.session(search_host=closed.host if kind == "dead" else silent.host)
                s.start()
                self.search(s, "moon river")
                s.stats.wait_click("btnOL")
                if kind == "silent":
                    silent.wait_request(lambda r: search_request(r, "moon river"), 10,
                                        "the search request")
                # the window answers again once the request has failed
                s.click("btnReturn", settle=0.2)
                s.stats.wait_click("btnReturn", timeout=15)
                self.assertEqual(read_store(s.db, "select count(*) from quavel_lst"), [(0,)])
                s.shot("after_%s_search" % kind)
                s.zolta.terminate()
                self.assertEqual(s.wait_exit(timeout=15), 0)
