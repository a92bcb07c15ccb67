// The keys of a terminal, for the line editor of console/editing_terminal.h, as the bytes a
// terminal sends: UTF-8 text, and a key such as an arrow as its escape sequence (ESC [ A). A front
// end implements it over its own input: a tty read(2), the console's input records turned into
// UTF-8, the page's key queue.
//
// The core may assume: the bytes come in the order they were typed and none is lost between
// calls, though a key's sequence may come split over calls (a slow link). A source that cannot
// read any more (an error, a hang-up, the end of a pipe) says kEnded, then and at every later
// call. The core reads a source from one thread and never from a signal handler.
#pragma once

namespace marrowen {

class KeySource {
 public:
  enum class Event {
    kByte,       // `byte` was typed
    kNoByte,     // none came within the wait
    kEnded,      // the input has ended
    kContinued,  // the program was stopped and continued meanwhile; nothing was read
  };
  struct Key {
    Event event = Event::kEnded;
    unsigned char byte = 0;
    // With kContinued: the player stopped the program (Ctrl-Z), so the shell has written on the
    // screen meanwhile and its cursor stands on a row of its own; otherwise the screen is as
    // the game left it.
    bool shell_had_screen = false;
  };

  virtual ~KeySource() = default;

  // The next key. Waits at most `wait_ms` milliseconds for it, for ever when negative. A source
  // whose keys come whole (each key's bytes together, as a console that reports keys delivers
  // them) may say kNoByte sooner: nothing more of a key is still on its way.
  virtual Key next(int wait_ms) = 0;
  // True when the next call returns at once: the rest of a burst (a paste, keys typed ahead) has
  // been read from the platform already.
  virtual bool typed_ahead() const = 0;
  // The game has drawn a prompt and reads a new line from now on. A stop and continue before
  // this need not be reported: the prompt was drawn after it.
  virtual void line_begins() {}
};

}  // namespace marrowen
