// `marrowen --agent`: a session driven by JSON lines. One request per line comes from `in`, one
// response per line goes to `out`:
//
//   {"op": "reset", "seed": 1, "name": "AGENT", "scrolling": "Y"}   (each field optional)
//   {"op": "step", "action": "N"}
//   {"op": "valid_actions"}   {"op": "snapshot"}   {"op": "restore", "snapshot": "<base64>"}
//
// A reset, a step or a restore with "info": true is answered with the fields for a search
// besides the observation's ("inventory", "state_key", "seed"); valid_actions with
// "changes": "state" lists only the actions that change the state, "answer" (the default) those
// that change the answer.
//
// A bad request is answered {"error": "..."} and the session goes on. The responses are written
// out before every read that would wait, so a program that waits for each answer gets it at once
// and requests written ahead are answered in large writes. The end of the input ends the loop.
#pragma once

#include "agent/session.h"
#include "options/program_options.h"
#include "platform/byte_stream.h"
#include "platform/clock.h"

namespace marrowen {

// The exit status when the answers cannot be written.
inline constexpr int kExitOutputFailed = 1;

// Returns the program's exit status: 0 at the end of the input, kExitOutputFailed as soon as
// `out` fails (out.failure() says why), without reading another request.
int run_agent_loop(ByteSource& in, ByteSink& out, Session::Options options);

// --agent for a front end, on its standard input and output: the high scores are kept in the
// --scores file, through the front end's calls, only when that option was given.
int run_agent(ByteSource& in, ByteSink& out, const ProgramOptions& options, Clock& clock);

}  // namespace marrowen
