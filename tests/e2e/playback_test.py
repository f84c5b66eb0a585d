"""What the user hears: a song named on the command line plays at start; a row clicked
plays on the now-playing page; pause, resume and next; a damaged file in the list is
skipped; a second start hands its file to the running player. Each song is a tone of its
own, so the output tells which one plays."""
import os
import time

from e2e_harness import (E2ETest, colour_distance, fill_store, read_store, row_place,
                         set_config, wait_until, write_damaged, write_tone)

# vxtxtCurTime on the now-playing page.
CUR_TIME = (283, 44.5 + 237, 49, 20)
# The volume pop-up bRectangleSound at (465, 164) on the now-playing page: btnSound, and
# the slider (x, y, w, h) above it.
SOUND_BUTTON = (465 + 1 + 10, 44.5 + 164 + 73.5 + 10)
SLIDER = (465 + 6, 44.5 + 164 + 3, 10, 71.5)


def near(freq, want):
    return abs(freq - want) < want * 0.06


class PlaybackTest(E2ETest):
    def tone_now(self, s, want, timeout=10, what="the tone"):
        s.audio.wait_tone(want, timeout, what)

    def status_songs(self, s):
        return [f.get("song_name") for f in s.stats.play_status() if f.get("status") == "1"]

    def test_start_with_a_file_and_hear_it(self):
        s = self.session(tray=False)
        song = write_tone(os.path.join(s.media, "My Song.wav"), 440, 30)
        s.start(song)
        self.tone_now(s, 440)
        grown = s.audio.size()
        s.audio.wait_sound(grown, timeout=5, frames=22050)  # and it goes on
        wait_until(lambda: "My Song" in self.status_songs(s), 10, "the play status report")
        wait_until(lambda: read_store(s.db, "select s_title, s_path from quavel_lst"),
                   10, "the song stored")
        self.assertEqual(read_store(s.db, "select s_title, s_path from quavel_lst"),
                         [("My Song", song)])
        s.shot("list_page_playing_command_line_song")
        s.zolta.terminate()
        self.assertEqual(s.wait_exit(), 0)

    def test_pause_resume_next_and_a_damaged_file(self):
        s = self.session(tray=False)
        files = [write_tone(os.path.join(s.media, "one.wav"), 440, 40),
                 write_damaged(os.path.join(s.media, "broken.mp3")),
                 write_tone(os.path.join(s.media, "two.wav"), 660, 40),
                 write_tone(os.path.join(s.media, "three.wav"), 880, 40)]
        fill_store(s.db, [(os.path.splitext(os.path.basename(f))[0], f, "", "Tester", 40)
                          for f in files])
        set_config(s.db, con_circle=1001)  # list loop
        s.start()
        s.shot("list_page_four_rows")

        s.click(row_place(0), settle=1.5)
        s.stats.wait_click("musicListBox")
        self.tone_now(s, 440)
        first = s.shot("now_playing")
        shown = s.surface_mean(first, *CUR_TIME)
        wait_until(lambda: colour_distance(shown, s.surface_mean(s.shot("now_playing_later"),
                                                                 *CUR_TIME)) > 0.5,
                   15, "the time shown moving", interval=0.3)

        # pause: the output falls silent; resume: the same song goes on
        s.click("btnPlay", settle=0.5)
        start = s.audio.size()
        # a paused player lets its device rest: the output stops growing, no sound went on
        sizes = []

        def at_rest():
            sizes.append(s.audio.size())
            return len(sizes) > 5 and sizes[-1] == sizes[-6]

        wait_until(at_rest, 10, "the output at rest while paused", interval=0.1)
        self.assertLess(s.audio.loud_frames(start), 441, "sound while paused")
        s.shot("paused")
        s.click("btnPlay", settle=0.3)
        self.tone_now(s, 440, what="the song resumed")
        self.assertEqual(self.status_songs(s).count("one"), 1, "resume reported a new start")

        # next: the damaged file cannot play; the player moves on by itself
        s.click("btnNext", settle=0.3)
        wait_until(lambda: any(near(s.audio.recent_tone(0.4), f) for f in (660, 880)), 12,
                   "a song after the damaged one", interval=0.2)
        self.assertNotIn("broken", self.status_songs(s), "a song that never played reported")
        s.shot("playing_after_damaged_file")
        s.click("btnReturn", settle=1.8)
        s.shot("list_page_after_damaged_file")
        s.zolta.terminate()
        self.assertEqual(s.wait_exit(), 0)

    def test_second_start_hands_its_file_over(self):
        s = self.session(tray=False)
        song = write_tone(os.path.join(s.media, "handed.wav"), 660, 30)
        s.start()
        self.assertEqual(s.start_second(song), 0)
        self.tone_now(s, 660, what="the handed-over song")
        wait_until(lambda: "handed" in self.status_songs(s), 10, "the play status report")
        wait_until(lambda: read_store(s.db, "select s_title from quavel_lst") == [("handed",)],
                   10, "the handed-over song stored")
        s.shot("list_page_handed_over_song")
        self.assertIsNone(s.zolta.poll(), "the first player ended")
        s.zolta.terminate()
        self.assertEqual(s.wait_exit(), 0)

    def test_volume_mute_and_the_volume_kept(self):
        s = self.session(tray=False)
        song = write_tone(os.path.join(s.media, "loud.wav"), 440, 60)  # peaks at 16383
        fill_store(s.db, [("loud", song, "", "Tester", 60)])
        s.start()
        s.click(row_place(0), settle=1.5)
        self.tone_now(s, 440)
        full = s.audio.recent_peak()
        self.assertGreater(full, 12000)

        # resting on the mute button opens the slider; dragged half way down: half volume
        s.move(SOUND_BUTTON)
        time.sleep(0.6)
        s.shot("volume_slider_open")
        top, bottom = SLIDER[1], SLIDER[1] + SLIDER[3]
        x = SLIDER[0] + SLIDER[2] / 2
        start = s.screen_point((x, top + 3))
        end = s.screen_point((x, (top + bottom) / 2))
        s.xdo("mousemove", *start, "sleep", "0.2", "mousedown", 1,
              *sum((["mousemove", start[0], start[1] + (end[1] - start[1]) * i // 8,
                     "sleep", "0.03"] for i in range(1, 9)), []),
              "sleep", "0.2", "mouseup", 1)
        time.sleep(0.5)
        half = s.audio.recent_peak()
        self.assertLess(half, full * 0.75, (full, half))
        self.assertGreater(half, full * 0.2, (full, half))
        s.shot("volume_lowered")

        # mute and back
        s.click(SOUND_BUTTON, settle=0.5, away=False)
        self.assertLess(s.audio.recent_peak(), 100, "sound while muted")
        s.click(SOUND_BUTTON, settle=0.5, away=False)
        self.assertGreater(s.audio.recent_peak(), half * 0.8)

        # kept at close, applied at the next start
        s.zolta.terminate()
        self.assertEqual(s.wait_exit(), 0)
        (volume,), = read_store(s.db, "select con_volv from quavel_config")
        self.assertTrue(25 <= volume <= 75, volume)
        s.start(song)
        self.tone_now(s, 440)
        again = s.audio.recent_peak()
        self.assertLess(abs(again - half), full * 0.1, (half, again))
        s.zolta.terminate()
        self.assertEqual(s.wait_exit(), 0)
