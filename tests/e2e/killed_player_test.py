"""A player killed (SIGKILL) while it stores a batch of added songs: the next start opens
without hanging, the store is whole, and the list holds every song that was committed."""
import os
import shutil
import signal
import sqlite3
import time

from e2e_harness import (E2ETest, fill_store, read_store, wait_until, write_tone)

STORED = 20000  # songs in the store before the add
ADDED = 2000    # files chosen at once in the open dialog
ORANGE = (255, 165, 0)


class KilledPlayerTest(E2ETest):
    LIMIT = 200

    def test_kill_during_a_batch_insert_then_start_again(self):
        s = self.session(tray=False)
        folder = os.path.join(s.media, "many")
        os.makedirs(folder)
        template = write_tone(os.path.join(s.media, "short.wav"), 440, 0.05)
        for i in range(ADDED):
            shutil.copyfile(template, os.path.join(folder, "k%04d.wav" % i))
        fill_store(s.db, [("Song %05d" % i, "/nowhere/%05d.mp3" % i, "Album %d" % (i % 50),
                           "Singer %d" % (i % 300), 200) for i in range(STORED)])
        s.start()

        # every file of the folder, chosen at once: select all in the dialog's file list
        s.click("btnAdd", settle=0.5)
        s.wait_dialog()
        s.type(folder + "/")
        s.key("Return")
        time.sleep(1.5)
        s.key("shift+Tab")  # from the file name box back to the file list
        s.key("ctrl+a")
        time.sleep(0.5)
        s.shot("open_dialog_all_chosen", whole=True)
        s.key("Return")

        # killed as soon as the batch has begun to reach the store
        count = lambda: read_store(s.db, "select count(*) from quavel_lst", timeout=1)[0][0]
        def begun():
            try:
                return count() > STORED
            except sqlite3.OperationalError:  # the batch holds the file for a moment
                return False
        wait_until(begun, 60, "the batch insert to begin", interval=0.02)
        os.kill(s.zolta.pid, signal.SIGKILL)
        s.zolta.wait(10)
        committed = count()
        print("committed %d of %d before the kill" % (committed - STORED, ADDED))
        self.assertGreater(committed, STORED)
        self.assertLessEqual(committed, STORED + ADDED)
        last = read_store(s.db, "select s_title from quavel_lst order by s_id desc limit 1")[0][0]

        # the next start: whole store, every committed song listed, the window answers
        began = time.monotonic()
        s.start()
        print("started again in %.2f s" % (time.monotonic() - began))
        self.assertEqual(read_store(s.db, "pragma integrity_check"), [("ok",)])
        self.assertEqual(count(), committed)
        titles = [t for (t,) in read_store(s.db, "select s_title from quavel_lst "
                                                 "where s_id > %d order by s_id" % STORED)]
        self.assertEqual(titles, ["k%04d" % i for i in range(len(titles))])
        s.shot("restart_after_kill")

        # the last committed song is a row of the list: the local search finds and marks it
        s.click("btnLocalSearch", settle=0.8)
        s.click("hudtextSearch", settle=0.2)
        s.type(last)
        time.sleep(0.8)
        s.click((413 - 143 + 60, 44.5 + 2 + 9.5), settle=1.0)
        s.stats.wait_click("StringListBoxSearch")
        marked = s.shot("last_committed_song_marked")
        found = wait_until(lambda: [y for y in range(60, 300, 4)
                                    if max(abs(a - b) for a, b in zip(
                                        s.surface_pixel(marked, (400, y)), ORANGE)) < 40],
                           2, "the orange mark")
        self.assertTrue(found)
        s.zolta.terminate()
        self.assertEqual(s.wait_exit(), 0)
