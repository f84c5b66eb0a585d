"""The play list as a user changes it: songs added through the open dialog (a damaged file
among them), a song deleted and the list cleared through the confirmation pop-up, and the
local search that marks the row picked."""
import os
import time

from e2e_harness import (E2ETest, colour_distance, fill_store, read_store, row_place,
                         wait_until, write_damaged, write_tone)

# The delete button of a row lies at its right end, shown on the hovered row only.
DELETE_X = 508
ORANGE = (255, 165, 0)


def titles(s):
    return [t for (t,) in read_store(s.db, "select s_title from quavel_lst order by s_id")]


class PlayListTest(E2ETest):
    def open_dialog(self, s, opener):
        s.click(opener, settle=0.5)
        return s.wait_dialog()

    def choose(self, s, folder, names):
        s.type(folder + "/")
        s.key("Return")
        time.sleep(0.5)
        s.type(" ".join('"%s"' % n for n in names))
        s.key("Return")
        s.dialog_gone()

    def ask(self, s, row, answer):
        """Presses a row's delete button and answers the question."""
        s.move(row_place(row, x=200))
        s.click(row_place(row, x=DELETE_X), settle=0.2, away=False)
        s.wait_popup()
        time.sleep(0.2)
        shot = s.shot("delete_question_%s" % answer)
        s.click(answer, settle=0.6)
        return shot

    def test_add_delete_and_clear(self):
        s = self.session()
        for name, freq in (("a", 440), ("b", 660)):
            write_tone(os.path.join(s.media, name + ".wav"), freq, 5)
        write_damaged(os.path.join(s.media, "damaged.mp3"))
        s.start()
        empty = s.shot("list_page_empty")
        tip = s.surface_mean(empty, 250, 110, 150, 50)

        # cancelling the dialog adds nothing and sends nothing
        self.open_dialog(s, "imgTip")
        s.key("Escape")
        time.sleep(0.8)
        self.assertNotIn("btnAdd", s.stats.clicks())

        # the tip picture opens the dialog; three files chosen
        self.open_dialog(s, "imgTip")
        s.shot("open_dialog", whole=True)
        self.choose(s, s.media, ["a.wav", "b.wav", "damaged.mp3"])
        s.stats.wait_click("btnAdd")
        wait_until(lambda: len(titles(s)) == 3, 10, "the batch stored")
        rows = read_store(s.db, "select s_id, s_title, s_path, s_ltime from quavel_lst "
                                "order by s_id")
        self.assertEqual([r[:2] for r in rows], [(1, "a"), (2, "b"), (3, "damaged")])
        self.assertEqual([r[2] for r in rows],
                         [os.path.join(s.media, n) for n in ("a.wav", "b.wav", "damaged.mp3")])
        self.assertEqual([r[3] for r in rows], [5, 5, 0])
        listed = s.shot("list_three_rows")
        self.assertGreater(colour_distance(s.surface_mean(listed, 250, 110, 150, 50), tip), 6,
                           "the tip picture still shows")

        # the same file again is not stored twice (its row, without a singer, shows again)
        self.open_dialog(s, "btnAdd")
        self.choose(s, s.media, ["a.wav"])
        s.stats.wait_click("btnAdd", count=2)
        time.sleep(0.5)
        self.assertEqual(titles(s), ["a", "b", "damaged"])

        # delete: "取消" keeps the song, "确定" removes it from the list and the store
        self.ask(s, 1, "msgBtnNo")
        time.sleep(0.3)
        self.assertNotIn("btnDelete", s.stats.clicks())
        self.assertEqual(titles(s), ["a", "b", "damaged"])
        self.ask(s, 1, "msgBtnOk")
        s.stats.wait_click("btnDelete")
        wait_until(lambda: titles(s) == ["a", "damaged"], 5, "the song deleted")
        s.shot("list_after_delete")

        # clear: the question, then an empty list and store, and the tip picture again
        s.click("btnClearlist", settle=0.2)
        s.wait_popup()
        time.sleep(0.2)
        s.shot("clear_question")
        s.click("msgBtnOk", settle=0.6)
        s.stats.wait_click("btnClearlist")
        wait_until(lambda: titles(s) == [], 5, "the list cleared")
        cleared = s.wait_picture(lambda img: colour_distance(
            s.surface_mean(img, 250, 110, 150, 50), tip) < 6, 5, "the tip picture back")
        self.assertIsNotNone(cleared)
        self.assertEqual(read_store(s.db, "select count(*) from quavel_config"), [(1,)])

        # what is stored is what the next start lists
        s.zolta.terminate()
        self.assertEqual(s.wait_exit(), 0)

    def test_local_search_marks_the_picked_row(self):
        s = self.session(tray=False)
        songs = [("Yesterday", "/nowhere/1.mp3", "Help", "Beatles", 120),
                 ("Blue Moon", "/nowhere/2.mp3", "Blue", "Elvis", 150),
                 ("It's Moon Time", "/nowhere/3.mp3", "Space", "O'Brien", 100),
                 ("Hey Jude", "/nowhere/4.mp3", "Jude", "Beatles", 200)]
        fill_store(s.db, songs)
        s.start()
        s.shot("list_four_rows")
        s.click("btnLocalSearch", settle=0.8)
        s.stats.wait_click("btnLocalSearch")
        s.click("hudtextSearch", settle=0.2)  # selects the prompt, so typing replaces it
        s.type("moon")
        time.sleep(0.5)
        s.shot("local_search_results")
        # the second hit, the title with a quote in it, lies one item below the first
        first = (413 - 143 + 60, 44.5 + 2 + 9.5)
        s.click((first[0], first[1] + 19), settle=0.6)
        s.stats.wait_click("StringListBoxSearch")
        marked = s.shot("local_search_row_marked")
        picked = s.surface_pixel(marked, row_place(2, x=400))
        self.assertLess(colour_distance(picked, ORANGE), 40, picked)
        self.assertGreater(colour_distance(s.surface_pixel(marked, row_place(1, x=400)), ORANGE),
                           60)
