"""A store written by another tool: a NULL length, a text length, a NULL title and an id
past 32 bits. Every row is listed and plays, and a second start's file is heard and stored
after the largest id."""
import os
import sqlite3

from e2e_harness import E2ETest, fill_store, read_store, row_place, set_config, wait_until, write_tone

BIG = 2 ** 40


class ForeignStoreTest(E2ETest):
    def test_every_row_is_listed_and_a_handed_over_song_heard(self):
        s = self.session(tray=False)
        fill_store(s.db, [])
        tones = [write_tone(os.path.join(s.media, "t%d.wav" % f), f, 30)
                 for f in (440, 550, 660, 770, 880)]
        con = sqlite3.connect(s.db)
        con.executemany(
            "insert into quavel_lst(s_id,s_title,s_path,s_artist,s_singer,s_url,s_ltime,"
            "s_addtime,s_npt) values(?,?,?,'',?,'',?,?,0)",
            [(1, "plain", tones[0], "A", 30, 2612150001),
             (2, "no length", tones[1], None, None, 2612150002),
             (3, "text length", tones[2], "C", "3:35", 2612150003),
             (4, None, tones[3], None, 30, 2612150004),
             (BIG, "big id", tones[4], "E", 30, 2612150005)])
        con.commit()
        con.close()
        set_config(s.db, con_circle=1003)
        s.start()
        s.shot("list_page_foreign_rows")

        # the last row is there and plays: every row before it was listed
        s.click(row_place(4), settle=1.5)
        s.audio.wait_tone(880, 10, "the row with the large id")
        s.click("btnReturn", settle=1.8)
        s.click(row_place(3), settle=1.5)
        s.audio.wait_tone(770, 10, "the row without a title")
        s.shot("now_playing_untitled_row")

        handed = write_tone(os.path.join(s.media, "handed.wav"), 990, 30)
        self.assertEqual(s.start_second(handed, timeout=10), 0)
        s.audio.wait_tone(990, 10, "the handed-over song")
        wait_until(lambda: read_store(s.db, "select s_id from quavel_lst where s_path = '%s'"
                                      % handed) == [(BIG + 1,)],
                   10, "the handed-over song stored after the largest id")
        self.assertEqual(len(read_store(s.db, "select s_id from quavel_lst")), 6)
        s.zolta.terminate()
        self.assertEqual(s.wait_exit(), 0)
