"""The window as a user moves through it: the pages, the settings flip, a background
picked and kept, start with the desktop, hiding to the tray and back, and the two ways of
ending the program (the tray menu's exit and SIGTERM), each saving the settings."""
import os
import signal
import time

from e2e_harness import E2ETest, colour_distance, read_store, wait_until

# A patch of plain background on every main page: below the top bar, left of the tip.
BACKGROUND = (10, 200, 60, 60)
# Left of the settings panel: the background on the main pages, nothing on the settings page.
BESIDE_PANEL = (5, 120, 40, 60)


def is_black(rgb):
    return max(rgb) < 8


class WindowPagesTest(E2ETest):
    def test_pages_settings_tray_and_exit(self):
        s = self.session()
        s.start()
        s.stats.wait_request(lambda r: r["fields"].get("oper") == "open", 10, "the open message")
        first = s.shot("list_page_empty")
        tip = s.surface_mean(first, 250, 110, 150, 50)
        background_1 = s.surface_mean(first, *BACKGROUND)
        self.assertFalse(is_black(s.surface_mean(first, *BESIDE_PANEL)))

        # list page -> online page: the tip goes, the paging arrows come
        s.click("btnSearch", settle=0.8)
        s.stats.wait_click("btnSearch")
        s.wait_picture(lambda img: colour_distance(
            s.surface_mean(img, 250, 110, 150, 50), tip) > 10, 5, "the tip picture gone")
        s.shot("online_page")

        # back to the list page: the list is empty, so the tip shows again
        s.click("btnReturn", settle=0.3)
        s.stats.wait_click("btnReturn")
        s.wait_picture(lambda img: colour_distance(
            s.surface_mean(img, 250, 110, 150, 50), tip) < 6, 5, "the tip picture back")

        # the flip to the settings panel: beside the panel the window is empty
        s.click("btnSet", settle=0.2)
        s.stats.wait_click("btnSet")
        s.wait_picture(lambda img: is_black(s.surface_mean(img, *BESIDE_PANEL)), 5,
                       "the settings page")
        time.sleep(0.4)
        s.shot("settings_page")

        # start with the desktop
        s.click("checkAutoStart", settle=0.3)
        s.stats.wait_click("checkAutoStart")
        entry = os.path.join(s.dirs["config"], "autostart", "quavel.desktop")
        wait_until(lambda: os.path.exists(entry), 5, "the autostart entry")
        with open(entry) as f:
            self.assertIn("Zolta", f.read())
        s.shot("settings_autostart_checked")

        # a background picked flips back to the main page with that background
        s.click("DBImage3", settle=0.2)
        s.stats.wait_click("backImage")
        after = s.wait_picture(lambda img: not is_black(s.surface_mean(img, *BESIDE_PANEL)), 5,
                               "the flip back")
        time.sleep(0.5)
        after = s.shot("list_page_background_3")
        background_3 = s.surface_mean(after, *BACKGROUND)
        self.assertGreater(colour_distance(background_3, background_1), 6,
                           "the background did not change")

        # hidden to the tray, back by a double click on the tray icon
        s.click("btnClose", settle=0.3)
        s.stats.wait_click("btnClose")
        wait_until(lambda: s.main_window() is None, 5, "the window hidden")
        s.shot("hidden_to_tray", whole=True)
        s.tray_double_click()
        wait_until(lambda: s.main_window(), 5, "the window back from the tray")

        # the tray menu's exit saves the settings and ends the program
        s.tray_menu_exit()
        self.assertEqual(s.wait_exit(timeout=15), 0)
        self.assertIn("close", s.stats.opers())
        self.assertEqual(read_store(s.db, "select skin_name from quavel_config"), [("3",)])

        # the next start shows the kept background; SIGTERM ends it as the menu does
        s.start()
        again = s.shot("restart_background_kept")
        self.assertLess(colour_distance(s.surface_mean(again, *BACKGROUND), background_3), 6)
        closes = s.stats.opers().count("close")
        s.zolta.send_signal(signal.SIGTERM)
        self.assertEqual(s.wait_exit(timeout=15), 0)
        self.assertEqual(s.stats.opers().count("close"), closes + 1)
        self.assertEqual(read_store(s.db, "select skin_name from quavel_config"), [("3",)])
        self.assertTrue(os.path.exists(entry), "the autostart entry went at close")

    def test_unchecking_autostart_removes_the_entry(self):
        s = self.session(tray=False)
        s.start()
        s.click("btnSet", settle=0.9)
        s.click("checkAutoStart", settle=0.3)
        entry = os.path.join(s.dirs["config"], "autostart", "quavel.desktop")
        wait_until(lambda: os.path.exists(entry), 5, "the autostart entry")
        s.click("checkAutoStart", settle=0.3)
        wait_until(lambda: not os.path.exists(entry), 5, "the autostart entry removed")
        self.assertEqual(s.stats.clicks().count("checkAutoStart"), 2)
        s.zolta.send_signal(signal.SIGTERM)
        self.assertEqual(s.wait_exit(timeout=15), 0)
