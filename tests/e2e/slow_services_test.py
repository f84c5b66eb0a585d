"""Slow neighbours do not hold the player: closing while the statistics service never
answers hides the window at once and ends within the client's time limit with the settings
saved, and a song added while another program holds the store is stored once it lets go."""
import os
import signal
import subprocess
import time

from e2e_harness import (E2ETest, fill_store, read_store, row_place, set_config, wait_until,
                         write_tone)

# The HTTP client's limit for one exchange, and what the process may take beyond it.
CLIENT_LIMIT = 8.0
SLACK = 10.0


class SlowServicesTest(E2ETest):
    def test_close_against_a_silent_statistics_host(self):
        s = self.session()
        fill_store(s.db, [])
        # Empty, the background is taken as "1" and so saved at close.
        set_config(s.db, skin_name="")
        s.start()
        s.stats.silent = True
        began = time.monotonic()
        s.zolta.send_signal(signal.SIGTERM)
        wait_until(lambda: s.main_window() is None, 5, "the window hidden")
        hidden = time.monotonic() - began
        print("hidden after %.3f s" % hidden)
        # 0.5 s on an idle machine; far below the silence (20 s) and the limit (8 s).
        self.assertLess(hidden, 1.5)
        s.stats.wait_request(lambda r: r["fields"].get("oper") == "close", 5,
                             "the close statistic")
        self.assertEqual(s.wait_exit(timeout=CLIENT_LIMIT + SLACK), 0)
        print("ended after %.3f s" % (time.monotonic() - began))
        self.assertEqual(read_store(s.db, "select skin_name from quavel_config"), [("1",)])

    def test_add_while_another_program_holds_the_store(self):
        s = self.session()
        song = os.path.join(s.media, "held.wav")
        write_tone(song, 440, 3)
        s.start()
        holder = subprocess.Popen(["sqlite3", s.db], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(lambda: holder.poll() is None and holder.kill())
        holder.stdin.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n")
        holder.stdin.flush()
        self.assertEqual(holder.stdout.readline().strip(), "held")
        held = time.monotonic()

        s.click("imgTip", settle=0.5)
        s.wait_dialog()
        s.type(s.media + "/")
        s.key("Return")
        time.sleep(0.5)
        s.type('"held.wav"')
        s.key("Return")
        s.dialog_gone()
        s.stats.wait_click("btnAdd")
        s.shot("row_added_while_the_store_is_held")
        # Its row is there at once and plays meanwhile.
        s.click(row_place(0), settle=0.5)
        s.audio.wait_tone(440, timeout=10)

        time.sleep(max(0.0, 10 - (time.monotonic() - held)))
        holder.stdin.write("COMMIT;\n.quit\n")
        holder.stdin.flush()
        self.assertEqual(holder.wait(10), 0)
        stored = wait_until(
            lambda: read_store(s.db, "select s_title, s_path from quavel_lst"), 15,
            "the song stored")
        self.assertEqual(stored, [("held", song)])
