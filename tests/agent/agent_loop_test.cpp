// The --agent loop in-process: the recorded session answered byte for byte (on every platform,
// the browser's too), the framing of requests over reads of any size, and the JSON and base64
// pieces it is made of.
#include "agent/agent_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "agent/base64.h"
#include "agent/json.h"
#include "agent/session_screen.h"
#include "recorded_agent_session.h"

namespace marrowen::testing {
namespace {

// Hands out `text` at most `piece` bytes a read.
class PieceSource : public ByteSource {
 public:
  PieceSource(std::string_view text, size_t piece) : text_(text), piece_(piece) {}
  size_t read(char* buffer, size_t size) override {
    // The smallest of the three wins: with a piece of 7 and 10 bytes left, the reads give 7, 3 and
    // then 0, which is the end of the input.
    const size_t n = std::min({size, piece_, text_.size()});
    std::copy_n(text_.data(), n, buffer);
    text_.remove_prefix(n);
    return n;
  }

 private:
  // A view, not a copy: the requests must outlive the source.
  std::string_view text_;
  size_t piece_;
};

// Counts the writes, so that a test sees when the answers go out.
class CountingSink : public ByteSink {
 public:
  void write(std::string_view bytes) override {
    // The text runs on across writes, so only the count shows how the answers were split.
    text += bytes;
    ++writes;
  }
  std::string text;
  int writes = 0;
};

bool ends_with(std::string_view text, std::string_view end) {
  // The size is tested first because the subtraction would wrap for a text shorter than its end.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Runs one whole loop over the requests, from the first read to the end of the input, and returns
// all it wrote. The default piece of 65536 bytes brings short requests in a single read.
std::string answers(std::string_view requests, size_t piece = 1 << 16) {
  PieceSource in(requests, piece);
  CountingSink out;
  EXPECT_EQ(run_agent_loop(in, out, Session::Options()), 0);
  return out.text;
}

// The dates of the high-score entries as the golden replay writes them: "[MM-DD-YY", cut as
// the date was cut.
std::string without_dates(std::string text) {
  constexpr std::string_view kMask = "[MM-DD-YY";
  for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
    size_t end = at + 1;
    // A bracket with no digit after it opens no date and is left as it stands.
    if (end >= text.size() || text[end] < '0' || text[end] > '9') continue;
    // The bound takes the bracket and at most eight characters after it, so a digit that follows a
    // full date is not swallowed.
    while (end < text.size() && end - at < kMask.size() &&
           ((text[end] >= '0' && text[end] <= '9') || text[end] == '-')) {
      ++end;
    }
    // The mask is cut to the length found, so "[12-31-99" becomes "[MM-DD-YY" and a cut "[12-3"
    // becomes "[MM-D". The text keeps its length, and a date cut at the wrong place still fails
    // the comparison.
    text.replace(at, end - at, kMask.substr(0, end - at));
  }
  return text;
}

TEST(AgentLoop, AnswersTheRecordedSessionAsRecorded) {
  const std::string_view requests =
      kRecordedAgentRequests.substr(kRecordedAgentRequests.find('\n') + 1);  // after the options
  // Whole blocks, and requests cut at every few bytes across reads.
  for (const size_t piece : {size_t{1} << 16, size_t{7}}) {
    // Reads of 7 bytes split every request over several reads, so the loop has to carry the
    // unfinished part from one read to the next.
    const std::string got = without_dates(answers(requests, piece));
    EXPECT_EQ(got, kRecordedAgentResponses) << "reads of " << piece << " bytes";
  }
}

TEST(AgentLoop, FramesRequestsAndWritesBeforeEachWait) {
  const std::string reset = "{\"op\":\"reset\",\"seed\":1}";
  const std::string first = answers(reset + "\n");
  // CR LF, and a last request without its line end, are requests all the same.
  EXPECT_EQ(answers(reset + "\r\n"), first);
  EXPECT_EQ(answers(reset), first);
  // A request too long to read is answered once and the next one is read again.
  const std::string huge = "{\"op\":\"step\",\"action\":\"" + std::string(3 << 20, 'N') + "\"}";
  // Three megabytes of action are well over the limit of one. Getting exactly one error and then
  // the usual reset answer shows that the rest of the long line was dropped, not taken for further
  // requests.
  const std::string after = answers(huge + "\n" + reset + "\n");
  EXPECT_EQ(after, "{\"error\":\"a request longer than 1048576 bytes is not read\"}\n" + first);
  // Requests read together are answered in one write; one at a time, each answer goes out
  // before the next read.
  const std::string steps = reset + "\n{\"op\":\"step\",\"action\":\"N\"}\n";
  // Both lines fit in one read here, so both answers are ready before the loop has to read again.
  PieceSource together(steps, 1 << 16);
  CountingSink once;
  run_agent_loop(together, once, Session::Options());
  EXPECT_EQ(once.writes, 1);
  // The piece is the reset line with its line end, 24 bytes. The step line has 27 and so comes in
  // two reads, of 24 and 3; the first of them completes no request and must cause no write, which
  // leaves the count at 2.
  PieceSource apart(steps, reset.size() + 1);
  CountingSink twice;
  run_agent_loop(apart, twice, Session::Options());
  EXPECT_EQ(twice.writes, 2);
  EXPECT_EQ(twice.text, once.text);
}

// The answers to `requests`, one a line.
std::vector<std::string> answer_lines(std::string_view requests) {
  const std::string replies = answers(requests);
  std::vector<std::string> lines;
  for (size_t at = 0; at < replies.size();) {
    const size_t end = replies.find('\n', at);
    lines.push_back(replies.substr(at, end - at));
    // Steps over the line end, which the returned lines do not hold. Every answer must end in one:
    // that is what brings `at` to the end of the replies and stops the loop.
    at = end + 1;
  }
  return lines;
}

// A line that is not one well-formed JSON object is refused whatever part of it is at fault, an
// unknown member's value included, and nothing of it is obeyed.
TEST(AgentLoop, RefusesEveryLineThatIsNotOneJsonObject) {
  // Each line would be a good step but for one flaw: a malformed number or literal, a trailing
  // comma, a key given twice in one object (nested or not), or bytes that are not UTF-8. The last
  // two are ordinary literals because a raw string would keep \xff as four characters. There \xff
  // can begin no character and \xc3 lacks its second byte.
  const std::string_view refused[] = {
      R"({"op":"step","action":"N","x":[foo]})",
      R"({"op":"step","action":"N","x":1.2.3})",
      R"({"op":"step","action":"N","x":-})",
      R"({"op":"step","action":"N","x":01})",
      R"({"op":"step","action":"N","x":1.})",
      R"({"op":"step","action":"N","x":.5})",
      R"({"op":"step","action":"N","x":+1})",
      R"({"op":"step","action":"N","x":1e})",
      R"({"op":"step","action":"N","x":NaN})",
      R"({"op":"step","action":"N","x":tru})",
      R"({"op":"step","action":"N","x":nulls})",
      R"({"op":"step","action":"N","x":[1,]})",
      R"({"op":"step","action":"N","x":{"a":1,"a":2}})",
      R"({"op":"reset","op":"step","action":"N"})",
      R"({"op":"step","action":"N","action":"S"})",
      "{\"op\":\"step\",\"action\":\"N\",\"x\":\"\xff\"}",
      "{\"op\":\"step\",\"action\":\"N\xc3\"}",
  };
  for (const std::string_view line : refused) {
    const std::vector<std::string> got =
        answer_lines(R"({"op":"reset","seed":1})"
                     "\n" +
                     std::string(line) + "\n" + R"({"op":"step","action":"SC"})");
    // Three answers mean that the bad line got exactly one and the loop went on. The assertion
    // also guards the indexing below.
    ASSERT_EQ(got.size(), 3u) << line;
    // rfind from position 0 can match only at the start, so this asks whether the answer begins
    // with the words.
    EXPECT_EQ(got[1].rfind("{\"error\":\"not JSON: ", 0), 0u) << line << " -> " << got[1];
    // SC is the one move counted; had the refused N been played too, the count would be 2. The
    // comma keeps 10 and above from matching.
    EXPECT_NE(got[2].find("\"moves\":1,"), std::string::npos) << line;  // nothing was stepped
  }
  // Close neighbours of the refused lines: well-formed nesting, signs and exponents, a complete
  // two-byte character, and a key "a" used again at another depth, which is no duplicate.
  const std::string_view accepted[] = {
      R"({"op":"step","action":"N","x":[1,{"a":null,"b":[true,false]}]})",
      R"({"op":"step","action":"N","x":-0.5e+3,"y":0,"z":1E-2})",
      "{\"op\":\"step\",\"action\":\"N\",\"x\":\"\xc3\xa9\"}",
      R"({"op":"step","action":"N","x":{"a":1,"b":{"a":2}}})",
  };
  for (const std::string_view line : accepted) {
    const std::vector<std::string> got = answer_lines(R"({"op":"reset","seed":1})"
                                                      "\n" +
                                                      std::string(line));
    ASSERT_EQ(got.size(), 2u) << line;
    EXPECT_EQ(got[1].rfind("{\"observation\":", 0), 0u) << line << " -> " << got[1];
  }
}

// Every reset answers what the first one does: after a game left at its prompt, after a restore.
TEST(AgentLoop, EveryResetAnswersWhatTheFirstDoes) {
  const std::string reset = R"({"op":"reset","seed":6,"name":"Ann"})";
  const std::vector<std::string> got =
      answer_lines(reset + "\n" + R"({"op":"step","action":"N"})" + "\n" + reset + "\n" +
                   R"({"op":"snapshot"})" + "\n" + reset + "\n");
  ASSERT_EQ(got.size(), 5u);
  EXPECT_TRUE(got[2] == got[0]);
  // The snapshot lies between the first colon and quote and the closing quote and brace. In an
  // answer shaped like {"k":"QUJD"}, 12 bytes long, `from` is 6 and the length 12 - 6 - 2 = 4,
  // which gives QUJD.
  const size_t from = got[3].find(":\"") + 2;
  const std::string snapshot = got[3].substr(from, got[3].size() - from - 2);
  // This is a second run of the loop, so the snapshot is restored by a run that did not take it.
  const std::vector<std::string> after_restore = answer_lines(
      reset + "\n" + R"({"op":"restore","snapshot":")" + snapshot + "\"}\n" + reset + "\n");
  ASSERT_EQ(after_restore.size(), 3u);
  // A restore answers with an empty observation: it prints nothing of the game it brings back.
  EXPECT_EQ(after_restore[1].rfind("{\"observation\":\"\"", 0), 0u) << after_restore[1];
  EXPECT_TRUE(after_restore[2] == got[0]);
}

// The request limit is exact: 1,048,576 bytes read, the line end (LF or CR LF) not counted.
TEST(AgentLoop, ReadsRequestsUpToTheLimitExactly) {
  const std::string reset = R"({"op":"reset","seed":1})";
  auto padded = [](size_t size) {
    std::string line = R"({"op":"step","action":"SC")";
    // Blanks before the closing brace are plain JSON white space, so the request stays valid and
    // only its length matters. One byte is kept back for the brace; a size below 27 would make the
    // subtraction wrap.
    line += std::string(size - line.size() - 1, ' ');
    return line + "}";
  };
  const std::string at_limit = padded(size_t{1} << 20);
  const std::string over = padded((size_t{1} << 20) + 1);
  const std::string refusal = R"({"error":"a request longer than 1048576 bytes is not read"})";
  for (const std::string_view end : {"\n", "\r\n", ""}) {
    // With CR LF the line takes 1,048,578 bytes of input and must still be read, since its end is
    // not counted.
    std::vector<std::string> got = answer_lines(reset + "\n" + at_limit + std::string(end));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].rfind("{\"observation\":", 0), 0u) << got[1].substr(0, 80);
    got = answer_lines(reset + "\n" + over + std::string(end) + (end[0] ? reset : ""));
    // Two answers when the long line ends the input, three when another reset follows it.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[1], refusal);
  }
}

// The fields for a search only when asked for, and the state-changing valid actions, as the
// session gives them.
TEST(AgentLoop, AnswersTheSearchFieldsAndBothKindsOfValidActionsWhenAsked) {
  Session session;
  session.reset(4);
  // The key has to be taken before the step, which changes the state it stands for. This session
  // plays the same seed and command as the loop below and so supplies the expected values.
  const uint64_t start_key = session.state_key();
  session.step("GET");
  const uint64_t got_key = session.state_key();
  // The session is asked when the lambda is called, not here. It must still stand just after GET
  // then, as the loop's game does when its two lists are requested.
  auto listed = [&session](Changes changes) {
    std::string json = R"({"valid_actions":[)";
    for (const std::string_view action : session.valid_actions(changes)) {
      // A bracket at the end means that no action is written yet, so the first goes without a
      // comma: N and S give ["N","S"].
      json += (json.back() == '[' ? "\"" : ",\"") + std::string(action) + "\"";
    }
    return json + "]}\n";
  };

  const std::string replies = answers(R"({"op":"reset","seed":4,"info":true})"
                                      "\n"
                                      R"({"op":"step","action":"GET","info":true})"
                                      "\n"
                                      R"({"op":"valid_actions","changes":"state"})"
                                      "\n"
                                      R"({"op":"valid_actions","changes":"answer"})"
                                      "\n"
                                      R"({"op":"step","action":"SC","info":false})"
                                      "\n"
                                      R"({"op":"valid_actions","changes":"all"})"
                                      "\n"
                                      R"({"op":"step","action":"SC","info":1})"
                                      "\n");
  std::vector<std::string> lines;
  for (size_t at = 0; at < replies.size();) {
    const size_t end = replies.find('\n', at);
    // Unlike answer_lines(), this keeps the line end, because the expected texts below include it.
    lines.push_back(replies.substr(at, end - at + 1));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 7u) << replies;
  EXPECT_TRUE(ends_with(lines[0], R"("died":false,"inventory":[],"state_key":)" +
                                      std::to_string(start_key) + ",\"seed\":4}\n"))
      << lines[0];
  // Item 9 is item::kAxe, which GET has just picked up, so both the inventory and the key differ
  // from the first answer.
  EXPECT_TRUE(ends_with(
      lines[1], R"("inventory":[9],"state_key":)" + std::to_string(got_key) + ",\"seed\":4}\n"))
      << lines[1];
  EXPECT_EQ(lines[2], listed(Changes::kState));
  EXPECT_EQ(lines[3], listed(Changes::kAnswer));
  // Without this, a `changes` that made no difference to the list would pass the two checks above.
  EXPECT_NE(lines[2], lines[3]);
  // With info false the answer closes right after "died": no inventory, state key or seed.
  EXPECT_TRUE(ends_with(lines[4], "\"died\":false}\n")) << lines[4];
  EXPECT_EQ(lines[5], R"({"error":"\"changes\" must be \"answer\" or \"state\""})"
                      "\n");
  EXPECT_EQ(lines[6], R"({"error":"\"info\" must be true or false"})"
                      "\n");
}

TEST(AgentJson, ReadsMembersOfOneObject) {
  struct Case {
    std::string_view text;
    std::string_view members;  // key=kind:value, joined by |, or the error's start
  };
  // Numbers keep their digits as text, so the largest 64-bit seed loses nothing. A surrogate pair
  // becomes one four-byte character and a lone surrogate U+FFFD. A nested value is passed over
  // whole, even with a brace inside one of its strings. Members read before a fault are still
  // handed out, so a caller must look at error() before obeying them.
  const Case cases[] = {
      {R"({"op": "step", "action": "N"})", "op=s:step|action=s:N"},
      {R"( { } )", ""},
      {R"({"a":"\"\\\/\b\f\n\r\t"})", "a=s:\"\\/\b\f\n\r\t"},
      {R"({"a":"\u00e9\ud83d\ude00\ud800"})", "a=s:\xc3\xa9\xf0\x9f\x98\x80\xef\xbf\xbd"},
      {R"({"seed": 18446744073709551615, "x": -1.5e3, "t": true, "f": false, "n": null})",
       "seed=n:18446744073709551615|x=n:-1.5e3|t=t:|f=f:|n=0:"},
      {R"({"deep": {"a": [1, {"b": []}], "c": "}"}, "k": "v"})", "deep=o:|k=s:v"},
      {R"([1])", "not JSON: a request is one JSON object"},
      {R"({"a" 1})", "not JSON: a ':' is missing"},
      {R"({"a": 1 "b": 2})", "a=n:1|not JSON: a ',' or '}' is missing"},
      {R"({"a": "x)", "not JSON: a string is not closed"},
      {R"({"a": "\q"})", "not JSON: a string holds an unknown escape"},
      {R"({"a": "\u12"})", "not JSON: \\u needs four hex digits"},
      {"{\"a\": \"\x01\"}", "not JSON: a control character"},
      {R"({"a": nope})", "not JSON: a value is none of JSON's"},
      {R"({"a": 1} x)", "a=n:1|not JSON: something follows"},
      {R"({"a": [1, 2})", "not JSON: a ',' or the end is missing"},
  };
  for (const Case& c : cases) {
    JsonObjectReader reader;
    std::string members;
    std::string_view key;
    JsonValue value;
    if (reader.start(c.text)) {
      // next() returns false both at the end of the object and at a fault; error() tells which.
      while (reader.next(&key, &value)) {
        // Indexed by the value of JsonValue::Kind, so the letters must stand in the order of its
        // enumerators.
        static constexpr char kKinds[] = {'s', 'n', 't', 'f', '0', 'o'};
        if (!members.empty()) members += '|';
        members += std::string(key) + '=' + kKinds[static_cast<int>(value.kind)] + ':';
        if (value.kind == JsonValue::Kind::kString || value.kind == JsonValue::Kind::kNumber) {
          members += value.text;
        }
      }
    }
    if (!reader.error().empty()) members += (members.empty() ? "" : "|") + reader.error();
    // Only as many characters as the case gives are compared, so a case may hold just the
    // beginning of an error.
    EXPECT_EQ(members.substr(0, c.members.size()), c.members) << c.text;
  }
}

TEST(AgentJson, WritesStringsAndNumbers) {
  // Quotes, backslashes and control characters are escaped, and valid UTF-8 passes unchanged. A
  // stray byte or a cut character becomes U+FFFD, so the output is valid whatever the input.
  const std::pair<std::string_view, std::string_view> strings[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c\nd\te\r\x01", R"("a\"b\\c\nd\te\r\u0001")"},
      {"Zo\xc3\xab \xe2\x82\xac", "\"Zo\xc3\xab \xe2\x82\xac\""},
      {"bad \xff and cut \xc3", "\"bad \xef\xbf\xbd and cut \xef\xbf\xbd\""},
  };
  for (const auto& [text, json] : strings) {
    std::string out;
    append_json_string(out, text);
    EXPECT_EQ(out, json);
  }
  // The expected text is short yet names the same float: 10.2f is really about 10.1999998 but is
  // written 10.2. Very large and very small numbers take an exponent with a sign and two digits.
  const std::pair<float, std::string_view> numbers[] = {
      {0, "0"},         {-4, "-4"},          {1000, "1000"},
      {10.2f, "10.2"},  {0.35f, "0.35"},     {97.5f, "97.5"},
      {-0.1f, "-0.1"},  {-97.25f, "-97.25"}, {3.14159f, "3.14159"},
      {1e20f, "1e+20"}, {1e-7f, "1e-07"},
  };
  for (const auto& [number, json] : numbers) {
    std::string out;
    append_json_number(out, number);
    EXPECT_EQ(out, json) << number;
  }
  uint64_t seed = 0;
  EXPECT_TRUE(json_whole_number("18446744073709551615", &seed));
  EXPECT_EQ(seed, UINT64_MAX);
  // The first is one more than 64 bits hold. The others break the form, digits alone with no
  // leading zero, so even 1e3 is refused although its value is whole.
  for (const std::string_view bad : {"18446744073709551616", "-1", "1.5", "01", "1e3", ""}) {
    EXPECT_FALSE(json_whole_number(bad, &seed)) << bad;
  }
}

TEST(AgentBase64, RoundTripsAndRefusesWhatIsNone) {
  // Lengths 0 to 3 go through every padding: one byte leaves two '=' signs, two bytes leave one,
  // three leave none.
  for (const std::string_view bytes : {"", "M", "MR", "MRW", "MRWS\x00\xff"}) {
    std::string text, back;
    append_base64(text, bytes);
    ASSERT_TRUE(decode_base64(text, back)) << text;
    EXPECT_EQ(back, bytes);
  }
  std::string text;
  append_base64(text, "MRWS");
  // The first three bytes give TVJX. The S left over is 01010011, split into 010100 (U) and 110000
  // (w), and two '=' signs fill the group.
  EXPECT_EQ(text, "TVJXUw==");
  std::string out;
  // In turn: a length that is no multiple of four, padding in the middle, a character outside the
  // alphabet, padding alone, and a letter after padding.
  for (const std::string_view bad : {"TVJXU", "TVJ=XUw=", "TVJXUw=!", "====", "TQ=A"}) {
    EXPECT_FALSE(decode_base64(bad, out)) << bad;
  }
}

}  // namespace
}  // namespace marrowen::testing
