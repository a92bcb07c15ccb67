"""The longest observation one step can give, worked out from the game's rules.

A step's answer is the command's own output, the room description passes that follow it (the
room, the status and the three inventory lists, the turn-start events) and, when the game ends,
the end screens. All of it but a fight is a few fixed texts: the longest room description, the
status with all 40 items carried, the help text, the point totals of the developer's CALC, the
summary, the completion screen, the high-score table and the closing screen come to less than
FIXED characters together, even with a 255-character name in each place a name is shown.

A fight prints one line for each blow that lands and for a few rarer events:
  - the player's blows: a weapon fights only with a strength of 3 or more, and a fireball or the
    mirror takes 10 or 50, so a foe of at most FOE_HIT_POINTS (the strongest in the tables, the
    phoenix's fifth life included) takes at most FOE_HIT_POINTS / 3 + 1 of them;
  - the foe's blows: each costs at least the smallest weapon value (2) less what full armour
    (8 points, each giving back a ninth) returns, 2/9 of a hit point, and a fireball 10, so a
    player of at most PLAYER_HIT_POINTS hit points takes at most PLAYER_HIT_POINTS * 9/2 + 1;
  - the two low-hit-point warnings, thefts and spells, and the end (kill, score, four level
    rises, knighthood): at most EXTRA_LINES;
  - panics: each failed flight (one chance in three) lets another panic line come; PANIC_LINES
    of them in one fight would take a run of failures whose chance is below 3**-PANIC_LINES.
PLAYER_HIT_POINTS is what ordinary play can give: 1000 to start with in the developer's immortal
mode, 46 level rises of at most 10 + 46 + 46/4 + 5 each, Merlin's three flashes (6 + 47/2 at
most each), the knighthood's 20 and the food of the world (6 cakes of at most 29, 9 fish of at
most 53 and 2 seaweeds of at most 13: 677, counted as 15 x 50). Developer commands can hand out
food again and again, which heals without limit; those games are not bounded by it.
Every fight line is at most FIGHT_LINE characters (the name is in one line only, counted in
FIXED).
"""

FIXED = 16 * 1024
FOE_HIT_POINTS = 555
PLAYER_HIT_POINTS = 1000 + 46 * (10 + 46 + 46 / 4 + 5) + 3 * (6 + 47 / 2) + 20 + 15 * 50
EXTRA_LINES = 64
PANIC_LINES = 200
FIGHT_LINE = 32

FIGHT_LINES = int(FOE_HIT_POINTS / 3 + 1 + PLAYER_HIT_POINTS * 9 / 2 + 1 + EXTRA_LINES
                  + PANIC_LINES)
MAX_OBSERVATION_LENGTH = FIXED + FIGHT_LINES * FIGHT_LINE
