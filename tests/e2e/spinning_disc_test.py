"""The disc on the now-playing page as a user sees it: it turns while a song plays (two
pictures 0.2 s apart differ in its square) and stands still while the song is paused."""
import os
import time

from e2e_harness import E2ETest, fill_store, row_place, write_tone, wait_until

# The part of the disc beside the artist picture, in surface units (RectanglePlay at Y 44.5,
# imageDisc slid out to X 80, 106 across).
DISC = (157, 120, 26, 90)


class SpinningDiscTest(E2ETest):
    def disc_square(self, s):
        img = s.grab()
        sx, sy = s.screen_point(DISC[:2])
        return [img.pixel(x, y) for y in range(sy, sy + DISC[3]) for x in range(sx, sx + DISC[2])]

    def turns(self, s):
        """Two pictures of the disc's square 0.2 s apart differ."""
        first = self.disc_square(s)
        time.sleep(0.2)
        second = self.disc_square(s)
        return sum(a != b for a, b in zip(first, second)) > 20

    def test_the_disc_turns_while_playing_and_rests_while_paused(self):
        s = self.session()
        tone = write_tone(os.path.join(s.media, "tone.wav"), 440, 60)
        fill_store(s.db, [("Tone", tone, "", "Singer", 60)])
        s.start()
        s.click(row_place(0), settle=0.2)
        wait_until(lambda: self.turns(s), 20, "the disc turning")
        s.shot("disc_turning")
        # Turning goes on: not one lucky pair of pictures.
        self.assertTrue(wait_until(lambda: self.turns(s), 10, "the disc turning on"))

        s.click("btnPlay", settle=0.2)
        wait_until(lambda: not self.turns(s), 10, "the disc standing still")
        s.shot("disc_paused")
        s.click("btnPlay", settle=0.2)
        wait_until(lambda: self.turns(s), 10, "the disc turning again")
