"""Files opened from outside while a player runs or starts: many second starts at once, each
file reaches the list whole and once; a path typed in a terminal elsewhere plays; a runtime
folder with no room ends the start quietly."""
import os
import subprocess
import tempfile

from e2e_harness import (ZOLTA, E2ETest, copy_tone, read_store, wait_until, write_tone)

STARTS = 20


class HandOverTest(E2ETest):
    LIMIT = 300

    def files(self, s):
        template = write_tone(os.path.join(s.tmp, "tone.wav"), 440, 1)
        # names of different lengths, so a text cut short or run on shows
        return [copy_tone(template, os.path.join(s.media, "c%02d%s.wav" % (i, "x" * (i * 3))))
                for i in range(STARTS)]

    def start_all(self, s, files):
        return [s.spawn([ZOLTA, f], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                for f in files]

    def stored_paths(self, s):
        return [p for (p,) in read_store(s.db, "select s_path from quavel_lst")]

    def wait_stored(self, s, files):
        wait_until(lambda: set(files) <= set(self.stored_paths(s)), 90,
                   "every handed-over file in the store", interval=0.2)
        paths = self.stored_paths(s)
        self.assertEqual(sorted(paths), sorted(files), "each file once, nothing else")

    def test_twenty_second_starts_at_once_while_a_player_runs(self):
        s = self.session(tray=False)
        files = self.files(s)
        s.start()
        starts = self.start_all(s, files)
        for p in starts:
            self.assertEqual(p.wait(120), 0)
        self.wait_stored(s, files)
        s.shot("twenty_handed_over_while_running")
        self.assertIsNone(s.zolta.poll(), "the player ended")
        s.zolta.terminate()
        self.assertEqual(s.wait_exit(), 0)

    def test_twenty_starts_at_once_with_no_player_running(self):
        s = self.session(tray=False)
        files = self.files(s)
        starts = self.start_all(s, files)
        # all but one end by themselves; the one left is the player
        wait_until(lambda: sum(p.poll() is not None for p in starts) == STARTS - 1, 120,
                   "every start but the first to end")
        running = [p for p in starts if p.poll() is None]
        self.assertEqual(len(running), 1)
        self.assertEqual([p.returncode for p in starts if p.poll() is not None],
                         [0] * (STARTS - 1))
        s.zolta = running[0]
        s.wait_window(60)
        self.wait_stored(s, files)
        wins = [w for w in s.top_windows() if w[1] == "Zolta5" and s.mapped(w[0])]
        self.assertEqual(len(wins), 1, "one window")
        s.shot("twenty_started_together")
        s.zolta.terminate()
        self.assertEqual(s.wait_exit(), 0)

    def test_a_relative_path_from_another_folder_plays(self):
        s = self.session(tray=False)
        other = os.path.join(s.dirs["home"], "Other")
        os.makedirs(other)
        song = write_tone(os.path.join(other, "typed.wav"), 660, 30)
        s.start()
        p = s.spawn([ZOLTA, "typed.wav"], cwd=other,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertEqual(p.wait(60), 0)
        wait_until(lambda: self.stored_paths(s) == [song], 30, "the full path stored")
        s.audio.wait_tone(660, 30, "the typed song")
        s.zolta.terminate()
        self.assertEqual(s.wait_exit(), 0)

    def test_a_full_runtime_folder_ends_the_start_quietly(self):
        s = self.session(tray=False)
        full = tempfile.mkdtemp(dir=s.tmp)
        r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=700", "tmpfs", full],
                           capture_output=True)
        if r.returncode != 0:
            self.skipTest("no tmpfs can be mounted here (the reservation is tested in-process)")
        self.addCleanup(subprocess.run, ["umount", "-l", full], capture_output=True)
        s.extra_env["XDG_RUNTIME_DIR"] = full
        p = s.spawn([ZOLTA], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        out, _ = p.communicate(timeout=60)
        self.assertEqual(p.returncode, 0, out)
        self.assertEqual([f for f in os.listdir(full) if f.startswith("block-")], [],
                         "no block file left")
