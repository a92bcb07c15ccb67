/*
 * Answers JSON request lines from a byte source with one game session and gathers the response
 * lines for a byte sink. run_agent_loop cuts lines out of a growing buffer and passes each to
 * AgentLoop::answer, which has read_request fill the shared request_, calls the session and
 * appends the response to response_. write_out empties that string into the sink before every read
 * and whenever much has gathered. A request is read to its end before the session is touched, so a
 * malformed line changes no game.
 */
#include "agent/agent_loop.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "agent/base64.h"
#include "agent/json.h"

namespace marrowen {

namespace {

// The input buffer starts at 65536 bytes and doubles only while one unfinished request fills it:
// 131072, 262144, 524288, 1048576, then 1048578, where kMaxBuffer cuts the last doubling short.
constexpr size_t kInputBlock = 1 << 16;
constexpr size_t kOutputBlock = 1 << 16;
// The longest request read: 1 MiB, its line end (LF or CR LF) not counted. The buffer holds one
// such request with its CR and LF.
constexpr size_t kMaxRequest = 1 << 20;
constexpr size_t kMaxBuffer = kMaxRequest + 2;
constexpr std::string_view kTooLong = "a request longer than 1048576 bytes is not read";

// One request's fields as read.
struct Request {
  // kNone means the request had no "op", kUnknown that it had one kOps does not list. An op added
  // here needs a line in kOps and a case in answer, where whatever is left over and is not a reset
  // goes to the restore branch.
  enum class Op { kNone, kReset, kStep, kValidActions, kSnapshot, kRestore, kUnknown };
  Op op = Op::kNone;
  std::string op_text;
  // read_request clears these flags but not the strings below, which keep an earlier request's
  // text. A field counts only while its flag is set; thus an empty "name" is passed on as given
  // and a missing one gets the default.
  bool has_seed = false, has_action = false, has_snapshot = false, has_name = false,
       has_scrolling = false;
  bool info = false;  // the answer carries the fields for a search
  Changes changes = Changes::kAnswer;
  uint64_t seed = 0;
  std::string name;
  std::string scrolling;
  std::string action;
  std::string snapshot;
};

struct OpName {
  std::string_view name;
  Request::Op op;
};
constexpr OpName kOps[] = {
    {"step", Request::Op::kStep},
    {"reset", Request::Op::kReset},
    {"valid_actions", Request::Op::kValidActions},
    {"snapshot", Request::Op::kSnapshot},
    {"restore", Request::Op::kRestore},
};

Session::Options without_state_keys(Session::Options options) {
  options.state_keys = false;
  return options;
}

class AgentLoop {
 public:
  // The state key is worked out only for the answers that carry it.
  AgentLoop(ByteSink& out, Session::Options options)
      : out_(out), session_(without_state_keys(std::move(options))) {}

  void answer(std::string_view line);
  // False when the output cannot be written: the loop then stops.
  bool write_out() {
    if (!response_.empty()) out_.write(response_);
    response_.clear();
    return !out_.failure();
  }
  // Looked at after an answer is complete, so response_ may pass 65536 bytes by up to one
  // response.
  bool much_gathered() const { return response_.size() >= kOutputBlock; }
  // The message is escaped because it may quote the request, as the one for an unknown op does.
  void answer_error(std::string_view message) {
    response_ += "{\"error\":";
    append_json_string(response_, message);
    response_ += "}\n";
  }

 private:
  bool read_request(std::string_view line);
  void answer_observation(const Observation& observation, bool info);

  ByteSink& out_;
  Session session_;
  JsonObjectReader reader_;
  Request request_;
  std::string response_;
  std::string bytes_;  // a snapshot's
  std::vector<std::string_view> actions_;
};

bool AgentLoop::read_request(std::string_view line) {
  Request& r = request_;
  r.op = Request::Op::kNone;
  r.has_seed = r.has_action = r.has_snapshot = r.has_name = r.has_scrolling = false;
  r.info = false;
  r.changes = Changes::kAnswer;
  if (!reader_.start(line)) {
    answer_error(reader_.error());
    return false;
  }
  std::string_view key;
  JsonValue value;
  // Returns false so that a check can answer and leave in one statement; the rest of the line
  // stays unread and the request gets this one response.
  auto wrong = [this](std::string_view what) {
    answer_error(what);
    return false;
  };
  while (reader_.next(&key, &value)) {
    const bool is_string = value.kind == JsonValue::Kind::kString;
    if (key == "op") {
      if (!is_string) return wrong("\"op\" must be a string");
      // Set first and replaced on a match, so a name outside kOps stays kUnknown. Its error waits
      // until the loop is over, so a syntax error further on is reported instead.
      r.op = Request::Op::kUnknown;
      r.op_text.assign(value.text);
      for (const OpName& op : kOps) {
        if (op.name == value.text) r.op = op.op;
      }
    } else if (key == "action") {
      if (!is_string) return wrong("\"action\" must be a string");
      r.action.assign(value.text);
      r.has_action = true;
    } else if (key == "seed") {
      // A null seed counts as none given, so a reset is seeded by the clock. Only plain digits
      // pass: -1, 1.0 and 1e3 are JSON numbers but are refused here.
      if (value.kind == JsonValue::Kind::kNull) continue;
      if (value.kind != JsonValue::Kind::kNumber || !json_whole_number(value.text, &r.seed)) {
        return wrong("\"seed\" must be a whole number from 0 to 18446744073709551615");
      }
      r.has_seed = true;
    } else if (key == "name") {
      if (!is_string) return wrong("\"name\" must be a string");
      r.name.assign(value.text);
      r.has_name = true;
    } else if (key == "scrolling") {
      if (!is_string) return wrong("\"scrolling\" must be a string");
      r.scrolling.assign(value.text);
      r.has_scrolling = true;
    } else if (key == "changes") {
      if (is_string && value.text == "answer") {
        r.changes = Changes::kAnswer;
      } else if (is_string && value.text == "state") {
        r.changes = Changes::kState;
      } else {
        return wrong("\"changes\" must be \"answer\" or \"state\"");
      }
    } else if (key == "info") {
      if (value.kind != JsonValue::Kind::kTrue && value.kind != JsonValue::Kind::kFalse) {
        return wrong("\"info\" must be true or false");
      }
      r.info = value.kind == JsonValue::Kind::kTrue;
    } else if (key == "snapshot") {
      if (!is_string) return wrong("\"snapshot\" must be a base64 string");
      r.snapshot.assign(value.text);
      r.has_snapshot = true;
    }
    // Other members are left for newer programs.
  }
  // next returns false at the object's end and on bad syntax alike; only error() tells the two
  // apart.
  if (!reader_.error().empty()) return wrong(reader_.error());
  if (r.op == Request::Op::kNone) {
    return wrong("a request needs an \"op\": reset, step, valid_actions, snapshot or restore");
  }
  if (r.op == Request::Op::kUnknown) {
    return wrong("unknown op \"" + r.op_text +
                 "\": reset, step, valid_actions, snapshot or restore");
  }
  return true;
}

void AgentLoop::answer_observation(const Observation& o, bool info) {
  std::string& out = response_;
  out += "{\"observation\":";
  append_json_string(out, o.text);
  out += ",\"reward\":";
  // The casts choose the overload of append_json_number: figures that may carry a fraction go
  // through float, the room and the moves through long long.
  append_json_number(out, static_cast<float>(o.reward));
  out += ",\"points\":";
  append_json_number(out, static_cast<float>(o.points));
  out += ",\"level\":";
  append_json_number(out, static_cast<float>(o.level));
  out += ",\"hit_points\":";
  append_json_number(out, static_cast<float>(o.hit_points));
  out += ",\"room\":";
  append_json_number(out, static_cast<long long>(o.room));
  out += ",\"moves\":";
  append_json_number(out, static_cast<long long>(o.moves));
  out += o.done ? ",\"done\":true" : ",\"done\":false";
  out += o.won ? ",\"won\":true" : ",\"won\":false";
  out += o.died ? ",\"died\":true" : ",\"died\":false";
  if (info) {
    out += ",\"inventory\":[";
    for (size_t i = 0; i < o.inventory.size(); ++i) {
      if (i > 0) out += ',';
      append_json_number(out, static_cast<long long>(o.inventory[i]));
    }
    out += "],\"state_key\":";
    // The key is that of the session's present state, so it must be asked for before another
    // request changes the game. It and the seed are written unsigned: as a long long,
    // 18446744073709551615 would come out as -1.
    append_json_whole_number(out, session_.state_key());
    out += ",\"seed\":";
    append_json_whole_number(out, o.seed);
  }
  out += "}\n";
}

void AgentLoop::answer(std::string_view line) {
  if (!read_request(line)) return;
  const Request& r = request_;
  switch (r.op) {
    case Request::Op::kStep:
      if (!r.has_action) return answer_error("a step needs an \"action\"");
      if (!session_.started()) return answer_error("no game yet: reset first");
      if (session_.done()) return answer_error("the game has ended: reset to play again");
      return answer_observation(session_.step(r.action), r.info);
    case Request::Op::kValidActions:
      session_.valid_actions(actions_, r.changes);
      response_ += "{\"valid_actions\":[";
      for (size_t i = 0; i < actions_.size(); ++i) {
        if (i > 0) response_ += ',';
        append_json_string(response_, actions_[i]);
      }
      response_ += "]}\n";
      return;
    case Request::Op::kSnapshot:
      if (!session_.started()) return answer_error("no game yet: reset first");
      session_.snapshot(bytes_);
      response_ += "{\"snapshot\":\"";
      append_base64(response_, bytes_);
      response_ += "\"}\n";
      return;
    default:
      break;
  }
  // The rarer requests may throw: a name the game would ask again, bytes that are no snapshot.
  try {
    if (r.op == Request::Op::kReset) {
      const std::string_view name = r.has_name ? std::string_view(r.name) : "AGENT";
      const std::string_view scrolling = r.has_scrolling ? std::string_view(r.scrolling) : "Y";
      // The reset or restore runs as an argument, before answer_observation appends anything, so
      // one that throws leaves no half-written line ahead of the error.
      answer_observation(r.has_seed ? session_.reset(r.seed, name, scrolling)
                                    : session_.reset_seeded_by_clock(name, scrolling),
                         r.info);
    } else {
      if (!r.has_snapshot) return answer_error("a restore needs a \"snapshot\"");
      if (!decode_base64(r.snapshot, bytes_)) {
        return answer_error("not a snapshot of this game: it is not base64");
      }
      answer_observation(session_.restore(bytes_), r.info);
    }
  } catch (const std::exception& error) {
    answer_error(error.what());
  }
}

}  // namespace

int run_agent_loop(ByteSource& in, ByteSink& out, Session::Options options) {
  AgentLoop loop(out, std::move(options));
  std::vector<char> buffer(kInputBlock);
  size_t start = 0;  // buffer[start, end) is read but not yet answered
  size_t end = 0;
  bool skipping = false;  // inside a request too long to answer, up to its line end
  for (;;) {
    const char* line_end =
        static_cast<const char*>(std::memchr(buffer.data() + start, '\n', end - start));
    if (line_end == nullptr) {
      // No whole request is waiting: what is answered goes out before the read waits.
      if (!loop.write_out()) return kExitOutputFailed;
      // The rest of an overlong request is thrown away as it arrives; with start at end, the step
      // below empties the buffer.
      if (skipping) start = end;
      if (start > 0) {
        std::memmove(buffer.data(), buffer.data() + start, end - start);
        end -= start;
        start = 0;
      }
      if (end == buffer.size()) {
        // A request of 1048576 bytes with its CR and LF fills the buffer exactly, so a full one
        // without an LF holds a request that is too long. It is answered once, now, and skipping
        // drops the rest.
        if (buffer.size() >= kMaxBuffer) {
          loop.answer_error(kTooLong);
          skipping = true;
          start = end = 0;
        } else {
          buffer.resize(std::min(buffer.size() * 2, kMaxBuffer));
        }
      }
      // There is always room here, since a full buffer was just emptied or enlarged. A read into
      // no room could return 0 and pass for the end of the input.
      const size_t got = in.read(buffer.data() + end, buffer.size() - end);
      if (got == 0) {
        // A last request without its line end still counts.
        if (end > start && !skipping) {
          if (end - start > kMaxRequest) {
            loop.answer_error(kTooLong);
          } else {
            loop.answer(std::string_view(buffer.data() + start, end - start));
          }
        }
        return loop.write_out() ? 0 : kExitOutputFailed;
      }
      end += got;
      continue;
    }
    const size_t stop = static_cast<size_t>(line_end - buffer.data());
    std::string_view line(buffer.data() + start, stop - start);
    start = stop + 1;
    if (skipping) {
      skipping = false;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxRequest) {
      loop.answer_error(kTooLong);
    } else {
      loop.answer(line);
    }
    // Many requests may wait in one buffer with no read between them, so gathered responses are
    // written here too.
    if (loop.much_gathered() && !loop.write_out()) return kExitOutputFailed;
  }
}

int run_agent(ByteSource& in, ByteSink& out, const ProgramOptions& options, Clock& clock) {
  Session::Options session;
  if (options.scores_named) {
    session.score_path = options.game.scores_path;
    session.score_files = options.game.score_files;
  }
  session.clock = &clock;
  return run_agent_loop(in, out, std::move(session));
}

}  // namespace marrowen
