// The calls from the web front end to its JavaScript half (marrowen_library.js). Those marked
// "waits" hand control back to the browser until they are done (Asyncify), so the page keeps
// drawing and taking keys meanwhile.
#pragma once

extern "C" {

// Hands `size` bytes of the ANSI stream to the page's terminal widget.
void marrowen_show(const char* bytes, int size);
// Tells the page that the game has drawn a prompt and reads a line.
void marrowen_line_wanted();
// Tells the page that the game has ended with exit status `status`.
void marrowen_game_over(int status);
// Moves up to `room` typed bytes into `buffer` without waiting; returns how many.
int marrowen_take_keys(unsigned char* buffer, int room);
// Waits: 1 when keys were typed, 0 when `wait_ms` (if not negative) passed first, -1 when the
// page ended the input.
int marrowen_wait_for_keys(int wait_ms);

double marrowen_seconds_since_midnight();
// The local date as year * 10000 + month * 100 + day.
int marrowen_today();

// Waits: makes `folder` the current directory, mounted on the browser's storage and loaded from
// it. 1 on success, 0 with a problem.
int marrowen_open_storage(const char* folder);
// Waits for the lock on the high scores across the tabs; with `load`, loads the folder again.
// 1 on success, 0 with a problem (then no lock is held).
int marrowen_lock_scores(int load);
void marrowen_unlock_scores();
// Waits: stores the folder in the browser's storage. 1 on success, 0 with a problem.
int marrowen_store_scores();
// Copies the last problem's text (cut to `room` bytes) into `text` and forgets it.
void marrowen_take_problem(char* text, int room);
}
