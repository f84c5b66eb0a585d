"""The song the user picks is the song heard: a row or an online result picked in the last
moments of the playing song, next pressed while a retry waits, and a healthy song right
after a broken one. Each song is a tone of its own, so the output tells which one plays."""
import os
import time

from e2e_harness import (AudioOut, E2ETest, fill_store, row_place, set_config, wait_until,
                         write_damaged, write_mp3, write_tone)

BYTES_PER_SECOND = AudioOut.RATE * AudioOut.FRAME
# Picked this long before the playing song ends, by the output's count.
BEFORE_END = 0.3


def near(freq, want):
    return abs(freq - want) < want * 0.06


class SongChoiceTest(E2ETest):
    def started(self, s):
        return [f.get("song_name") for f in s.stats.play_status() if f.get("status") == "1"]

    def first_sound(self, s, since):
        """The output offset of the first loud frame after since."""
        data = s.audio.read(since)
        for i in range(0, len(data) - 3, 4):
            v = int.from_bytes(data[i:i + 2], "little", signed=True)
            if abs(v) > 300:
                return since + i
        raise AssertionError("no sound after offset %d" % since)

    def play_first_row(self, s, freq):
        """Clicks row 0 and gives the output offset where its song begins."""
        since = s.audio.size()
        s.click(row_place(0), settle=1.5)
        s.audio.wait_tone(freq, timeout=15, what="the first song")
        return self.first_sound(s, since)

    def pick_before_end(self, s, place, song_start, seconds):
        """Rests the pointer on place and clicks there BEFORE_END before the song that
        began at song_start (seconds long) ends; gives the seconds left at the click."""
        s.move(place)
        end = song_start + seconds * BYTES_PER_SECOND
        # xdotool takes a moment to start: it is started a little earlier.
        wait_until(lambda: end - s.audio.size() <= (BEFORE_END + 0.05) * BYTES_PER_SECOND,
                   seconds + 30, "the last moments of the song", interval=0.005)
        left = (end - s.audio.size()) / BYTES_PER_SECOND
        s.xdo("click", 1)
        self.assertGreater(left, 0, "the song ended before the click")
        return left

    def keeps_tone(self, s, want, seconds, what):
        """The output stays a tone of want Hz for the given seconds."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            heard = s.audio.recent_tone(0.4)
            self.assertTrue(near(heard, want), "%s: heard %d Hz, not %d" % (what, heard, want))

    def test_a_row_picked_as_the_song_ends_is_the_one_heard(self):
        s = self.session(tray=False)
        songs = [("A", 300, 10), ("l500", 500, 30), ("l700", 700, 30), ("l900", 900, 30)]
        fill_store(s.db, [(t, write_tone(os.path.join(s.media, t + ".wav"), f, sec), "",
                           "Tester", sec) for t, f, sec in songs])
        set_config(s.db, con_circle=1001)  # list loop
        s.start()
        start = self.play_first_row(s, 300)
        s.click("btnReturn", settle=1.8)
        s.stats.wait_click("btnReturn")
        self.pick_before_end(s, row_place(2), start, 10)
        s.stats.wait_click("musicListBox", count=2)
        s.audio.wait_tone(700, timeout=15, what="the picked song")
        self.keeps_tone(s, 700, 2.0, "the picked song")
        s.shot("picked_row_playing")
        wait_until(lambda: "l700" in self.started(s), 10, "the picked song reported")
        # On a loaded machine the click may reach the window only once A has ended and the
        # next row has started; the picked song must still be the one that plays.
        self.assertIn(self.started(s), (["A", "l700"], ["A", "l500", "l700"]))

    def test_an_online_result_picked_as_the_song_ends_is_the_one_heard(self):
        s = self.session(tray=False)
        s.search.search = {"tone": [
            {"name": "Online", "singer": "Web", "duration": "0:30", "album": "Net",
             "file": write_mp3(os.path.join(s.media, "online.mp3"), 700, 30)}]}
        song = write_tone(os.path.join(s.media, "A.wav"), 300, 16)
        fill_store(s.db, [("A", song, "", "Tester", 16)])
        set_config(s.db, con_circle=1001)
        s.start()
        start = self.play_first_row(s, 300)
        s.click("btnReturn", settle=1.8)
        s.click("btnSearch", settle=0.8)
        s.stats.wait_click("btnSearch")
        s.click("textSearch", settle=0.2)
        s.type("tone")
        s.key("Return")
        s.stats.wait_click("btnOL")
        s.search.wait_request(lambda r: r["path"] == "/tm/search/search.html", 10,
                              "the search request")
        time.sleep(0.5)  # the rows are drawn
        self.pick_before_end(s, row_place(0, x=200), start, 16)
        s.stats.wait_click("OLListBox")
        s.search.wait_request(lambda r: r["path"].startswith("/song/"), 15, "the stream")
        s.audio.wait_tone(700, timeout=15, what="the picked result")
        self.keeps_tone(s, 700, 2.0, "the picked result")
        s.shot("picked_result_playing")
        wait_until(lambda: "Online" in self.started(s), 10, "the picked result reported")
        # (A late click finds A started again by the list loop first.)
        self.assertIn(self.started(s), (["A", "Online"], ["A", "A", "Online"]))

    def broken_list(self, s):
        files = [write_tone(os.path.join(s.media, "m300.wav"), 300, 3),
                 write_damaged(os.path.join(s.media, "broken.mp3")),
                 write_tone(os.path.join(s.media, "m500.wav"), 500, 30),
                 write_tone(os.path.join(s.media, "m700.wav"), 700, 30)]
        fill_store(s.db, [(os.path.splitext(os.path.basename(f))[0], f, "", "Tester", 30)
                          for f in files])
        set_config(s.db, con_circle=1001)

    def wait_end(self, s, start, seconds, timeout=15):
        """Waits until the song that began at output offset start has been heard whole."""
        wait_until(lambda: s.audio.size() >= start + seconds * BYTES_PER_SECOND, timeout,
                   "the song to end", interval=0.02)

    def test_the_song_after_a_broken_one_is_heard_and_reported_once(self):
        s = self.session(tray=False)
        self.broken_list(s)
        s.start()
        self.wait_end(s, self.play_first_row(s, 300), 3)
        s.audio.wait_tone(500, timeout=10, what="the song after the broken one")
        self.keeps_tone(s, 500, 3.0, "the song after the broken one")
        s.shot("after_broken_song")
        wait_until(lambda: "m500" in self.started(s), 10, "the report of m500")
        self.assertEqual(self.started(s), ["m300", "m500"])

    def test_next_pressed_while_a_retry_waits_keeps_its_song(self):
        s = self.session(tray=False)
        self.broken_list(s)
        s.start()
        self.wait_end(s, self.play_first_row(s, 300), 3)
        pressed = time.monotonic()
        s.click("btnNext", settle=0.1)
        s.audio.wait_tone(500, timeout=10, what="the song chosen with next")
        # The retry was due 2 s after the failure: the chosen song goes on past it.
        self.keeps_tone(s, 500, max(1.0, pressed + 3.5 - time.monotonic()),
                        "the song chosen with next")
        wait_until(lambda: "m500" in self.started(s), 10, "the report of m500")
        self.assertEqual(self.started(s), ["m300", "m500"])
