#include "agent/snapshot.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "agent/checksum.h"
#include "combat/turn_start.h"
#include "commands/locks.h"
#include "console/console.h"
#include "console/line_source.h"
#include "console/numbers.h"

namespace marrowen {

namespace {

// A snapshot opens with these bytes, the format's number and the program's version, and ends with
// the CRC-32C of every byte before it. A change to the fields below raises kFormat, a release
// changes the version; a snapshot of another format or version is refused.
constexpr std::string_view kMagic = "MRWS";
constexpr uint8_t kFormat = 4;
constexpr std::string_view kVersion = MARROWEN_VERSION;
constexpr size_t kHeaderBytes = kMagic.size() + 2 + kVersion.size();
constexpr size_t kChecksumBytes = 4;

// The values a number can take in play: lo <= v <= hi, and a whole number where `whole` says so.
struct Range {
  double lo, hi;
  bool whole;
};

// Every change of the hit points, the hit roll and the points is one stored sum of a term
// smaller than 128 (the player's are at most a level rise's 10 + 45 + 11.5 + 5, a blow of the
// strongest weapon, 31.4, or a fireball, 15; the points', a kill score or the cup's 1000, is
// smaller than 1024). A float whose neighbours lie 2 x that term away does not
// move any more: from 2^31 on the floats are 256 apart, from 2^34 on 2048 apart. So however long
// a game runs, developer mode included (OBJ hands out the scrolls and the food again and again,
// CREATE places monsters to kill again), these figures stay inside these bounds.
constexpr double kFloatsStop = 2147483648.0;   // 2^31
constexpr double kPointsStop = 17179869184.0;  // 2^34
constexpr Range kHitPoints{-kFloatsStop, kFloatsStop, false};
constexpr Range kHitRoll{0, kFloatsStop, false};  // scrolls and knighthood only add to it
constexpr Range kPoints{0, kPointsStop, false};   // kill scores are never negative
constexpr Range kLevel{1, kLevelCount, true};     // one at a time, and none past the table
constexpr Range kArmour{0, 8, true};              // the sum of six carried flags, one tripled
constexpr Range kHitCount{0, 16777216.0, true};   // counted by ones: 2^24 + 1 is 2^24 again
constexpr Range kMerlinVisits{0, 3, true};
constexpr Range kRebirths{0, 4, true};
// A room's feature: none, a notice number, or the marker of an upward, dark or underwater room
// (the developer's U sets the last); all of them lie in 0..44.
constexpr Range kFeature{0, kNoticeRows, true};
constexpr int64_t kMostMoves = INT64_MAX;

// Every field a snapshot holds, for the writer, the reader, the checker and the state key alike,
// with the values the game can give it, in three parts: the player's, the rooms' and the texts. The
// phoenix's numbers are not among them: they follow from its rebirths. Of the exits only those that
// the locks open change.
template <class Fields, class Play, class Record, class Words>
void each_player_field_but_the_locks(Fields& f, Play& play, Record& record, Words& words) {
  f.row(play.current_room, kRoomCount, "the room");
  f.row(play.described_room, kRoomCount, "the room described last");
  f.choice(play.game_over, static_cast<unsigned>(GameOver::kQuit), "the end of the adventure");
  if constexpr (requires { f.all_carried(play.carried); }) {
    f.all_carried(play.carried);  // a visitor that can take the flags at once (the key) does
  } else {
    for (auto& carried : play.carried) f.number(carried, Range{0, 1, true}, "a carried flag");
  }
  for (auto& word : words) f.generator_word(word);
  f.count(record.moves, kMostMoves, "the move count");
  f.flag(record.done, "the game's end");
  f.flag(record.won, "the game's win");
  f.flag(record.died, "the game's death");
  f.choice(record.exit_status, 1, "the exit status");
  f.number(play.hit_points, kHitPoints, "the hit points");
  f.number(play.level, kLevel, "the level");
  f.number(play.points, kPoints, "the points");
  f.number(play.hit_roll, kHitRoll, "the hit roll");
  f.number(play.armour, kArmour, "the armour");
  f.flag(play.knight, "the knighthood");
  f.flag(play.immortal, "the developer mode");
  f.number(play.hits_for, kHitCount, "the hits for");
  f.number(play.hits_against, kHitCount, "the hits against");
  f.number(play.merlin_visits, kMerlinVisits, "Merlin's visits");
  f.number(play.phoenix_rebirths, kRebirths, "the phoenix's rebirths");
  f.row(play.foe, kMonsterCount, "the last foe");
}

// The exits that the locks open, which close the player's part.
template <class Fields, class Play>
void each_locked_exit(Fields& f, Play& play) {
  for (const LockedExit& exit : locked_exits()) {
    f.either(play.rooms[static_cast<size_t>(exit.room)].exits[static_cast<size_t>(exit.exit)],
             exit.room, exit.leads_to, "a locked exit");
  }
}

template <class Fields, class Play, class Record, class Words>
void each_player_field(Fields& f, Play& play, Record& record, Words& words) {
  each_player_field_but_the_locks(f, play, record, words);
  each_locked_exit(f, play);
}

// CREATE stores only numbers that name a row, fractions such as 0.5 included.
template <class Fields, class RoomFields>
void each_field_of_room(Fields& f, RoomFields& room) {
  f.row(room.monster, kMonsterCount, "a room's monster");
  f.row(room.object, kItemCount, "a room's object");
  f.number(room.feature, kFeature, "a room's feature");
}

// The rooms' fields, room by room; a visitor that can take them all at once (the writer) does.
template <class Fields, class Rooms>
void each_room(Fields& f, Rooms& rooms) {
  if constexpr (requires { f.all_rooms(rooms); }) {
    f.all_rooms(rooms);
  } else {
    for (auto& room : rooms) each_field_of_room(f, room);
  }
}

template <class Fields, class Play>
void each_text_field(Fields& f, Play& play) {
  f.name(play.player_name);
  f.text(play.scroll_answer, "the scrolling answer");
}

// Every field a snapshot holds, in its order: the player's, the rooms', then the two texts.
template <class Fields, class Play, class Record, class Words>
void each_field(Fields& f, Play& play, Record& record, Words& words) {
  each_player_field(f, play, record, words);
  each_room(f, play.rooms);
  each_text_field(f, play);
}

// Little-endian whatever the machine: copied as they are where it is little-endian itself, put
// together byte by byte elsewhere.
template <class T>
void put_le(char* p, T v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof v);
  } else {
    for (size_t i = 0; i < sizeof v; ++i) p[i] = static_cast<char>(v >> (8 * i));
  }
}
template <class T>
T get_le(const char* p) {
  T v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof v);
  } else {
    for (size_t i = 0; i < sizeof v; ++i) {
      v |= static_cast<T>(static_cast<unsigned char>(p[i])) << (8 * i);
    }
  }
  return v;
}
uint32_t get_u32(const char* p) { return get_le<uint32_t>(p); }
// Through memcpy: the browser build's library has no std::bit_cast.
float bits_float(uint32_t bits) {
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
uint32_t float_bits(float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// The bytes of the fixed fields, and of the texts' lengths.
struct Counter {
  size_t bytes = 0;
  void number(const float&, const Range&, const char*) { bytes += 4; }
  void row(const float&, int, const char*) { bytes += 4; }
  void either(const float&, int, int, const char*) { bytes += 4; }
  template <class T>
  void choice(const T&, unsigned, const char*) {
    ++bytes;
  }
  void flag(const bool&, const char*) { ++bytes; }
  void generator_word(const uint64_t&) { bytes += 8; }
  void count(const int64_t&, int64_t, const char*) { bytes += 8; }
  void name(const std::string&) { bytes += 4; }
  void text(const std::string&, const char*) { bytes += 4; }
};

size_t fixed_bytes() {
  static const size_t bytes = [] {
    Counter counter;
    const PlayState play;
    const SessionRecord record;
    const RandomSource::State words{};
    each_field(counter, play, record, words);
    return counter.bytes;
  }();
  return bytes;
}

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define MARROWEN_ROOMS_BY_AVX512 1
// The last three floats of each of `count` Rooms (a multiple of 4) from `rooms` to `p`, four
// rooms (two 64-byte loads) a step.
__attribute__((target("avx512f"))) void copy_room_tails_avx512(char* p, const char* rooms,
                                                               size_t count) {
  const __m512i tails = _mm512_setr_epi32(5, 6, 7, 13, 14, 15, 21, 22, 23, 29, 30, 31, 0, 0, 0, 0);
  for (size_t r = 0; r < count; r += 4, rooms += 4 * sizeof(Room), p += 48) {
    const __m512i a = _mm512_loadu_si512(rooms);
    const __m512i b = _mm512_loadu_si512(rooms + 64);
    _mm512_mask_storeu_epi32(p, 0x0fff, _mm512_permutex2var_epi32(a, tails, b));
  }
}

bool has_avx512() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}
#endif

struct Writer {
  char* p;
  void number(float f, const Range&, const char*) { put(f); }
  void row(float f, int, const char*) { put(f); }
  void either(float f, int, int, const char*) { put(f); }
  template <class T>
  void choice(T v, unsigned, const char*) {
    *p++ = static_cast<char>(v);
  }
  void flag(bool b, const char*) { *p++ = b ? 1 : 0; }
  void generator_word(uint64_t w) { put_le(p, w), p += 8; }
  void count(int64_t n, int64_t, const char*) { put_le(p, static_cast<uint64_t>(n)), p += 8; }
  void name(const std::string& s) { text(s, nullptr); }
  void text(const std::string& s, const char*) {
    put_le(p, static_cast<uint32_t>(s.size()));
    std::memcpy(p + 4, s.data(), s.size());
    p += 4 + s.size();
  }
  void put(float f) {
    put_le(p, float_bits(f));
    p += 4;
  }
  // The rooms' fields as each_field_of_room lists them, which are the last three floats of a
  // Room: where floats are stored little-endian, copied as they lie, with a 16-byte copy for
  // each room but the last (its four bytes too many are the next room's first exit, which the
  // next copy writes over).
  void all_rooms(const RoomTable& table) {
    const std::array<Room, RoomTable::kSize>& rooms = table.all();
    static_assert(offsetof(Room, object) == offsetof(Room, monster) + 4 &&
                  offsetof(Room, feature) == offsetof(Room, monster) + 8 &&
                  sizeof(Room) == offsetof(Room, feature) + 4);
    static_assert(sizeof(Room) == 32 && offsetof(Room, monster) == 20 && (kRoomCount + 1) % 4 == 0);
#ifdef MARROWEN_ROOMS_BY_AVX512
    if (has_avx512()) {
      copy_room_tails_avx512(p, reinterpret_cast<const char*>(rooms.data()), rooms.size());
      p += 12 * rooms.size();
      return;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
      const char* from = reinterpret_cast<const char*>(rooms.data()) + offsetof(Room, monster);
      for (size_t r = 0; r + 1 < rooms.size(); ++r, from += sizeof(Room), p += 12) {
        std::memcpy(p, from, 16);
      }
      std::memcpy(p, from, 12);
      p += 12;
    } else {
      for (const Room& room : rooms) each_field_of_room(*this, room);
    }
  }
};

struct Reader {
  const char* p;
  void number(float& f, const Range&, const char*) { f = take(); }
  void row(float& f, int, const char*) { f = take(); }
  void either(float& f, int, int, const char*) { f = take(); }
  template <class T>
  void choice(T& v, unsigned, const char*) {
    v = static_cast<T>(static_cast<unsigned char>(*p++));
  }
  void flag(bool& b, const char*) { b = *p++ != 0; }
  void generator_word(uint64_t& w) { w = get_le<uint64_t>(p), p += 8; }
  void count(int64_t& n, int64_t, const char*) {
    n = static_cast<int64_t>(get_le<uint64_t>(p)), p += 8;
  }
  void name(std::string& s) { text(s, nullptr); }
  void text(std::string& s, const char*) {
    const uint32_t size = get_u32(p);
    s.assign(p + 4, size);
    p += 4 + size;
  }
  float take() {
    const float f = bits_float(get_u32(p));
    p += 4;
    return f;
  }
};

// Whether `text` is what the game's line readers keep of a typed line: no control character, at
// most kMaxLineLength characters.
bool kept_as_typed(std::string_view text) {
  std::string kept;
  size_t chars = 0;
  bool dropping_char = false;
  for (const char c : text) {
    keep_typed_byte(kept, chars, kMaxLineLength, dropping_char, static_cast<unsigned char>(c));
  }
  return kept == text;
}

// A float as a message shows it: whole numbers in full, others to a float's precision.
std::string number_text_of(double v) {
  char text[40];
  if (v == integer_part(v) && v > -1e16 && v < 1e16) {
    std::snprintf(text, sizeof text, "%.0f", v);
  } else {
    std::snprintf(text, sizeof text, "%.9g", v);
  }
  return text;
}

// Whether `v` names a row of a table with rows 0..count, as is_row() says, for any float:
// to_index() rounds halves to even, so count + 0.5 names row count only when count is even.
inline bool names_row(double v, int count) {
  const double top = count + 0.5;
  return v >= -0.5 && (v < top || (v == top && count % 2 == 0));
}

// Reads the fields without keeping them. The quick pass only finds whether every field holds a
// value the game can give it; when one does not, a second pass (`describe`) says which and why.
template <bool describe>
struct Checker {
  const char* p;
  bool ok = true;
  uint64_t any_word = 0;
  std::string fault;  // the first field at fault, once described

  [[gnu::always_inline]] void number(const float&, const Range& range, const char* what) {
    const double v = take();
    // Written so that a number that is none (NaN) fails it too; inside the range the cast is
    // exact for every whole range.
    const bool good = v >= range.lo && v <= range.hi &&
                      (!range.whole || static_cast<double>(static_cast<int64_t>(v)) == v);
    if constexpr (describe)
      if (!good) {
        note(what, number_text_of(v) + (range.whole ? ", not a whole number from " : ", outside ") +
                       number_text_of(range.lo) + " to " + number_text_of(range.hi));
      }
    ok &= good;
  }
  [[gnu::always_inline]] void row(const float&, int count, const char* what) {
    const double v = take();
    const bool good = names_row(v, count);
    if constexpr (describe)
      if (!good) note(what, number_text_of(v) + ", no row of 0 to " + std::to_string(count));
    ok &= good;
  }
  void either(const float&, int shut, int open, const char* what) {
    const double v = take();
    const bool good = v == shut || v == open;
    if constexpr (describe)
      if (!good) {
        note(what, number_text_of(v) + ", neither " + std::to_string(shut) + " nor " +
                       std::to_string(open));
      }
    ok &= good;
  }
  template <class T>
  void choice(const T&, unsigned most, const char* what) {
    const auto v = static_cast<unsigned char>(*p++);
    const bool good = v <= most;
    if constexpr (describe)
      if (!good) note(what, std::to_string(v) + ", none of 0 to " + std::to_string(most));
    ok &= good;
  }
  void flag(const bool&, const char* what) { choice(false, 1, what); }
  void generator_word(const uint64_t&) {
    any_word |= get_le<uint64_t>(p);
    p += 8;
  }
  void count(const int64_t&, int64_t most, const char* what) {
    const auto v = static_cast<int64_t>(get_le<uint64_t>(p));
    p += 8;
    const bool good = v >= 0 && v <= most;
    if constexpr (describe)
      if (!good) note(what, std::to_string(v) + ", below 0");
    ok &= good;
  }
  // The name as typed, with the blank that name entry appends, or the developer's marker name.
  void name(const std::string&) {
    const std::string_view s = take_text();
    const bool good = s == "WABEK" || (s.size() >= 2 && s.back() == ' ' &&
                                       kept_as_typed(s.substr(0, s.size() - 1)));
    if constexpr (describe)
      if (!good) note("the name", "not a name as typed");
    ok &= good;
  }
  void text(const std::string&, const char* what) {
    const bool good = kept_as_typed(take_text());
    if constexpr (describe)
      if (!good) note(what, "not a line as typed");
    ok &= good;
  }

  double take() {
    const float f = bits_float(get_u32(p));
    p += 4;
    return f;
  }
  std::string_view take_text() {
    const uint32_t size = get_u32(p);
    const std::string_view s(p + 4, size);
    p += 4 + size;
    return s;
  }
  // The rooms through a copy of the checker whose reading place and verdict stay in registers:
  // the members of this one are in memory, and the loop over 348 fields would wait on them.
  template <class Rooms>
  void all_rooms(Rooms& rooms) {
    if constexpr (describe) {
      for (auto& room : rooms) each_field_of_room(*this, room);
    } else {
      Checker local{p, true, 0, {}};
      for (auto& room : rooms) each_field_of_room(local, room);
      p = local.p;
      ok &= local.ok;
    }
  }
  [[gnu::cold]] void note(const char* what, const std::string& why) {
    if (fault.empty()) fault = std::string(what) + " " + why;
  }
};

// The words of a state key: every field as a 32-bit word but the generator's words and the move
// count (the two fields written as words) and the texts, which are put in by put_key_text. Each
// word is written over the one there before, noting whether they differ.
struct KeyWords {
  uint32_t* p;
  uint32_t differ = 0;  // the bits in which the words written differ from those they replaced
  void put(uint32_t v) {
    differ |= *p ^ v;
    *p++ = v;
  }
  void number(float f, const Range&, const char*) { put(float_bits(f)); }
  void row(float f, int, const char*) { put(float_bits(f)); }
  void either(float f, int, int, const char*) { put(float_bits(f)); }
  template <class T>
  void choice(T v, unsigned, const char*) {
    put(static_cast<uint32_t>(v));
  }
  void flag(bool b, const char*) { put(b ? 1 : 0); }
  void generator_word(uint64_t) {}
  void count(int64_t, int64_t, const char*) {}
  // The carried flags, a float's bits a word as number() puts them, compared and copied whole.
  // The words are the floats' bytes, so comparing bytes is comparing the words.
  void all_carried(const std::array<float, kItemCount + 1>& carried) {
    constexpr size_t kBytes = sizeof carried;
    static_assert(kBytes == (kItemCount + 1) * sizeof(uint32_t));
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    if (std::memcmp(p, carried.data(), kBytes) != 0) {
      differ |= 1;
      std::memcpy(p, carried.data(), kBytes);
    }
    p += carried.size();
  }
};

struct KeyWordCounter {
  size_t words = 0;
  void number(float, const Range&, const char*) { ++words; }
  void row(float, int, const char*) { ++words; }
  void either(float, int, int, const char*) { ++words; }
  template <class T>
  void choice(T, unsigned, const char*) {
    ++words;
  }
  void flag(bool, const char*) { ++words; }
  void generator_word(uint64_t) {}
  void count(int64_t, int64_t, const char*) {}
};

// How many words the fields give besides the rooms', and a room's.
struct KeyWordCounts {
  size_t player = 0;
  size_t room = 0;
};

// A room gives eight words at the most.
constexpr size_t kRoomWords = 8;

const KeyWordCounts& key_word_counts() {
  static const KeyWordCounts counts = [] {
    const PlayState play;
    const SessionRecord record;
    const RandomSource::State no_words{};
    KeyWordCounter player;
    each_player_field(player, play, record, no_words);
    KeyWordCounter room;
    each_field_of_room(room, play.rooms[0]);
    if (room.words > kRoomWords) std::abort();
    return KeyWordCounts{player.words, room.words};
  }();
  return counts;
}

// A text as its length and four characters a word.
void put_key_text(KeyWords& words, std::string_view text) {
  words.put(static_cast<uint32_t>(text.size()));
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t packed = 0;
    for (size_t k = 0; k < 4 && i + k < text.size(); ++k) {
      packed |= static_cast<uint32_t>(static_cast<unsigned char>(text[i + k])) << (8 * k);
    }
    words.put(packed);
  }
}

constexpr uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdU;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53U;
  return h ^ (h >> 33);
}

// The digest of `count` words (a multiple of 8), in four lanes of two words each, so that the
// multiplications run side by side.
uint64_t digest_words(const uint32_t* w, size_t count, uint64_t salt) {
  uint64_t lanes[4] = {mix(salt + 1), mix(salt + 2), mix(salt + 3), mix(salt + 4)};
  for (size_t i = 0; i < count; i += 8) {
    for (size_t k = 0; k < 4; ++k) {
      const uint64_t pair = w[i + 2 * k] | static_cast<uint64_t>(w[i + 2 * k + 1]) << 32;
      lanes[k] = (lanes[k] ^ pair) * 0x9fb21c651e98df25U;
      lanes[k] ^= lanes[k] >> 32;
    }
  }
  return mix(lanes[0] + mix(lanes[1] + mix(lanes[2] + mix(lanes[3] ^ count))));
}

size_t rounded_to_8(size_t n) { return (n + 7) / 8 * 8; }

bool same_bytes(const Room& a, const Room& b) {
  uint64_t differ = 0;
  for (size_t i = 0; i < sizeof(Room); i += 8) {
    uint64_t x = 0;
    uint64_t y = 0;
    std::memcpy(&x, reinterpret_cast<const char*>(&a) + i, 8);
    std::memcpy(&y, reinterpret_cast<const char*>(&b) + i, 8);
    differ |= x ^ y;
  }
  return differ == 0;
}

// The fields on which the end of a game depends, picked out of the player's fields by the field
// each is read into; only the session's own fields are compared, never a place in the bytes.
struct EndFields {
  const char* p;
  const PlayState& play;
  const SessionRecord& record;
  float current_room = 0, described_room = 0, cup = 0;
  unsigned game_over = 0, exit_status = 0;
  bool done = false, won = false, died = false;

  void number(const float& field, const Range&, const char*) {
    const float v = take();
    if (&field == &play.carried[item::kCup]) cup = v;
  }
  void row(const float& field, int, const char*) {
    const float v = take();
    if (&field == &play.current_room) current_room = v;
    if (&field == &play.described_room) described_room = v;
  }
  void either(const float&, int, int, const char*) { p += 4; }
  template <class T>
  void choice(const T& field, unsigned, const char*) {
    const unsigned v = static_cast<unsigned char>(*p++);
    if (static_cast<const void*>(&field) == &play.game_over) game_over = v;
    if (static_cast<const void*>(&field) == &record.exit_status) exit_status = v;
  }
  void flag(const bool& field, const char*) {
    const bool v = *p++ != 0;
    if (&field == &record.done) done = v;
    if (&field == &record.won) won = v;
    if (&field == &record.died) died = v;
  }
  void generator_word(const uint64_t&) { p += 8; }
  void count(const int64_t&, int64_t, const char*) { p += 8; }
  float take() {
    const float f = bits_float(get_u32(p));
    p += 4;
    return f;
  }

  // The game ends in a description pass, when the adventure is over (a death or a quit) or the
  // cup is carried, and the session notes how; until then every step ends at the prompt, after
  // the room has been described.
  bool agree() const {
    const bool cup_carried = cup == 1;
    if (!done) return !won && !died && exit_status == 0 && current_room == described_room;
    return won == cup_carried && died == (game_over == static_cast<unsigned>(GameOver::kDied)) &&
           (game_over != static_cast<unsigned>(GameOver::kPlaying) || cup_carried);
  }
};

[[noreturn]] void refuse_foreign() {
  throw std::invalid_argument("not a snapshot of this game: it does not begin as a snapshot does");
}
[[noreturn]] void refuse_damaged(const std::string& why) {
  throw std::invalid_argument("the snapshot is damaged: " + why);
}

// A version text as a message can show it: control bytes, bytes past ASCII and the backslash
// written as \xNN, so that nothing of it is cut or hidden.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7f && b != '\\') {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return out;
}

}  // namespace

void write_snapshot(const GameState& state, const RandomSource& random, const SessionRecord& record,
                    std::string& out) {
  const size_t size = kHeaderBytes + fixed_bytes() + state.player_name.size() +
                      state.scroll_answer.size() + kChecksumBytes;
  out.resize(size);
  char* p = out.data();
  std::memcpy(p, kMagic.data(), kMagic.size());
  p += kMagic.size();
  *p++ = static_cast<char>(kFormat);
  *p++ = static_cast<char>(kVersion.size());
  std::memcpy(p, kVersion.data(), kVersion.size());
  Writer writer{p + kVersion.size()};
  const RandomSource::State words = random.generator_state();
  each_field(writer, static_cast<const PlayState&>(state), record, words);
  const uint32_t checksum = crc32c(std::string_view(out.data(), size - kChecksumBytes));
  put_le(out.data() + size - kChecksumBytes, checksum);
}

// The rooms that hold a locked exit, as the rooms table marks them.
const RoomTable::Marks& lock_rooms() {
  static const RoomTable::Marks rooms = [] {
    RoomTable::Marks marks{};
    for (const LockedExit& exit : locked_exits()) {
      const auto r = static_cast<size_t>(exit.room);
      marks[r / 64] |= uint64_t{1} << (r % 64);
    }
    return marks;
  }();
  return rooms;
}

uint64_t StateKeys::key(const GameState& state, const SessionRecord& record) {
  const KeyWordCounts& counts = key_word_counts();
  // The rooms' digest is the sum of each room's, made with the room's number; few lines change a
  // room, so a room's digest is made again only when the table has marked it since the last key
  // and its bytes have changed. Keys of another table than the last one's start afresh.
  // The locked exits' words, which the player's part ends with, are read again only when a
  // lock's room is marked too.
  bool locks_marked = true;
  if (!takes_marks_ || rooms_of_ != &state.rooms) {
    if (takes_marks_) {
      state.rooms.take_marks();  // every room is looked at now
      rooms_of_ = &state.rooms;
    }
    for (size_t r = 0; r < RoomTable::kSize; ++r) digest_room(state.rooms[r], r);
  } else {
    const RoomTable::Marks marks = state.rooms.take_marks();
    locks_marked = false;
    for (size_t w = 0; w < marks.size(); ++w) {
      locks_marked |= (marks[w] & lock_rooms()[w]) != 0;
      for (uint64_t bits = marks[w]; bits != 0; bits &= bits - 1) {
        const size_t r = w * 64 + static_cast<size_t>(std::countr_zero(bits));
        if (!same_bytes(rooms_[r], state.rooms[r])) digest_room(state.rooms[r], r);
      }
    }
  }
  if (locks_marked || !have_key_) {
    KeyWords locks{lock_words_.data()};
    each_locked_exit(locks, state);
  }
  // The rest, and the texts, every time, written over the words of the key before (padded with
  // zeros to a multiple of eight). A line that changes nothing of the player (a look, a refused
  // move) leaves them as they were, and the key is the key before.
  const size_t count = rounded_to_8(counts.player + 2 + (state.player_name.size() + 3) / 4 +
                                    (state.scroll_answer.size() + 3) / 4);
  const bool same_size = have_key_ && words_.size() == count;
  if (!same_size) words_.assign(count, 0);
  KeyWords writer{words_.data()};
  const RandomSource::State no_words{};
  each_player_field_but_the_locks(writer, static_cast<const PlayState&>(state), record, no_words);
  for (const uint32_t word : lock_words_) writer.put(word);
  put_key_text(writer, state.player_name);
  put_key_text(writer, state.scroll_answer);
  while (writer.p != words_.data() + count) writer.put(0);
  if (!same_size || writer.differ != 0 || rooms_digest_ != last_rooms_digest_) {
    last_rooms_digest_ = rooms_digest_;
    last_key_ = mix(mix(rooms_digest_) ^ digest_words(words_.data(), count, 2));
    have_key_ = true;
  }
  return last_key_;
}

void StateKeys::digest_room(const Room& room, size_t r) {
  rooms_[r] = room;
  std::array<uint32_t, kRoomWords> words{};
  KeyWords writer{words.data()};
  each_field_of_room(writer, room);
  const uint64_t digest = digest_words(words.data(), words.size(), r + 16);
  rooms_digest_ += digest - room_digests_[r];
  room_digests_[r] = digest;
}

uint64_t state_key(const GameState& state, const SessionRecord& record) {
  // Worked out whole: the table's marks stay for its reader.
  StateKeys keys(StateKeys::kOnce);
  return keys.key(state, record);
}

void read_snapshot(std::string_view bytes, GameState& state, RandomSource& random,
                   SessionRecord& record) {
  if (bytes.size() < kMagic.size() + 2 || bytes.substr(0, kMagic.size()) != kMagic) {
    refuse_foreign();
  }
  const auto format = static_cast<uint8_t>(bytes[kMagic.size()]);
  const size_t version_size = static_cast<unsigned char>(bytes[kMagic.size() + 1]);
  if (bytes.size() < kMagic.size() + 2 + version_size) refuse_damaged("it is cut short");
  const std::string_view version = bytes.substr(kMagic.size() + 2, version_size);
  if (format != kFormat || version != kVersion) {
    throw std::invalid_argument("the snapshot was taken by marrowen " + escaped(version) +
                                " (format " + std::to_string(format) + "); this is marrowen " +
                                std::string(kVersion) + " (format " + std::to_string(kFormat) +
                                ")");
  }
  // The two texts stand last, each with its length before it; the checksum follows them.
  if (bytes.size() < kHeaderBytes + fixed_bytes() + kChecksumBytes) {
    refuse_damaged("it is cut short");
  }
  const size_t end = bytes.size() - kChecksumBytes;
  size_t at = kHeaderBytes + fixed_bytes() - 8;
  for (int i = 0; i < 2; ++i) {
    if (end < at + 4) refuse_damaged("it is cut short");
    const uint32_t size = get_u32(bytes.data() + at);
    if (size > end - at - 4) refuse_damaged("it is cut short");
    at += 4 + size;
  }
  if (at != end) refuse_damaged("it has bytes after its end");
  if (crc32c(bytes.substr(0, end)) != get_u32(bytes.data() + end)) {
    refuse_damaged("its checksum does not match its bytes");
  }

  const char* body = bytes.data() + kHeaderBytes;
  const PlayState& play = state;
  const SessionRecord& kept = record;
  const RandomSource::State no_words{};
  Checker<false> checker{body, true, 0, {}};
  each_field(checker, play, kept, no_words);
  // xoshiro256** never reaches the state of four zero words, and stays there once in it.
  if (!checker.ok || checker.any_word == 0) {
    Checker<true> describer{body, true, 0, {}};
    each_field(describer, play, kept, no_words);
    if (checker.any_word == 0)
      describer.note("the random generator", "all zero, a state it never has");
    throw std::invalid_argument("the snapshot holds a state no game reaches: " + describer.fault);
  }
  EndFields ending{body, play, kept};
  each_player_field(ending, play, kept, no_words);
  if (!ending.agree()) {
    throw std::invalid_argument(
        "the snapshot holds a state no game reaches: how the game ended does not agree with the "
        "player's state");
  }

  Reader reader{body};
  RandomSource::State words{};
  each_field(reader, static_cast<PlayState&>(state), record, words);
  random.set_generator_state(words);
  const Monster& first_life = state.monsters[monster::kPhoenix];
  state.phoenix = {first_life.hit_points, first_life.weapon, first_life.points};
  for (int rebirth = 0; rebirth < to_index(state.phoenix_rebirths); ++rebirth) {
    strengthen_phoenix(state.phoenix);
  }
}

}  // namespace marrowen
