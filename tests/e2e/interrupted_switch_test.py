"""A page switch interrupted by the settings flip: whatever the order of the clicks, the
page shown after the flip back is whole, as the same page is after a switch left alone."""
import os
import time

from e2e_harness import (E2ETest, colour_distance, fill_store, row_place, set_config,
                         wait_until, write_tone)

# Left of the settings panel: the background on the main pages, nothing on the settings page.
BESIDE_PANEL = (5, 120, 40, 60)
# Patches of each page, in surface units.
PATCHES = {
    "list": [(40, 44.5 + 2 + 110, 200, 30)],  # row 2, which is never played
    "online": [(3 + 10, 8, 35, 25), (465, 44.5 + 115, 50, 40), (0, 44.5 + 115, 55, 40)],
    "play": [(3 + 10, 8, 35, 25), (373 + 5, 44.5 + 212, 40, 40),
             (425 + 4, 44.5 + 229, 24, 24)],
}


def is_black(rgb):
    return max(rgb) < 8


class InterruptedSwitchTest(E2ETest):
    def patches(self, s, img, page):
        return [s.surface_mean(img, *p) for p in PATCHES[page]]

    def assert_whole(self, s, page, reference, what):
        def whole(img):
            return all(colour_distance(a, b) < 12
                       for a, b in zip(self.patches(s, img, page), reference))
        try:
            s.wait_picture(whole, 5, "the whole %s page" % page)
        except AssertionError:
            s.shot("broken_" + page)
            raise AssertionError("%s: the %s page is not whole: %s, not %s" % (
                what, page, self.patches(s, s.grab(), page), reference))

    def settled(self, s, page):
        time.sleep(0.8)
        return self.patches(s, s.shot("reference_" + page), page)

    def interrupt(self, s, place, delay):
        """Clicks place, then btnSet delay seconds later, and flips back with btnOK."""
        s.xdo(*s._glide(place), "sleep", "0.15", "click", 1, "sleep", delay,
              "mousemove", *s.screen_point("btnSet"), "sleep", "0.02", "click", 1)
        s.wait_picture(lambda img: is_black(s.surface_mean(img, *BESIDE_PANEL)), 5,
                       "the settings page")
        time.sleep(1.0)  # the interrupted switch goes on meanwhile
        s.click("btnOK", settle=0.2)
        s.wait_picture(lambda img: not is_black(s.surface_mean(img, *BESIDE_PANEL)), 5,
                       "the main page back")
        time.sleep(0.8)

    def test_the_flip_in_the_middle_of_a_switch_leaves_a_whole_page(self):
        s = self.session(tray=False)
        songs = [("one", 440), ("two", 660), ("three", 880)]
        fill_store(s.db, [(t, write_tone(os.path.join(s.media, t + ".wav"), f, 60), "",
                           "Tester", 60) for t, f in songs])
        set_config(s.db, con_circle=1001)
        s.start()
        # Each page as a switch left alone shows it.
        ref_list = self.settled(s, "list")
        s.click("btnSearch", settle=0.2)
        ref_online = self.settled(s, "online")
        s.click("btnReturn", settle=1.8)
        s.click(row_place(0), settle=0.2)
        s.audio.wait_tone(440, timeout=15)
        ref_play = self.settled(s, "play")

        with self.subTest("back, then the flip"):
            self.interrupt(s, "btnReturn", 0.25)
            self.assert_whole(s, "list", ref_list, "back, then the flip")
            # The rows take clicks: another row plays.
            s.click(row_place(1), settle=0.3)
            s.stats.wait_click("musicListBox", count=2)
            s.audio.wait_tone(660, timeout=15, what="the row clicked after the flip")
            s.click("btnReturn", settle=1.8)
            self.assert_whole(s, "list", ref_list, "back again")

        with self.subTest("the online page, then the flip"):
            self.interrupt(s, "btnSearch", 0.1)
            self.assert_whole(s, "online", ref_online, "the online page, then the flip")
            s.click("btnReturn", settle=1.8)
            self.assert_whole(s, "list", ref_list, "back from the online page")

        with self.subTest("a row, then the flip"):
            self.interrupt(s, row_place(1), 0.1)
            self.assert_whole(s, "play", ref_play, "a row, then the flip")
            s.audio.wait_tone(660, timeout=15, what="the song of the row")
        s.shot("after_the_interrupted_switches")
        wait_until(lambda: s.zolta.poll() is None, 1, "the player running")
