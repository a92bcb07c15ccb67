#include "agent/snapshot.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace marrowen {

namespace {

// A snapshot opens with these bytes, the format's number and the program's version; a change to
// the fields below raises kFormat, a release changes the version.
constexpr std::string_view kMagic = "MRWS";
constexpr uint8_t kFormat = 3;
constexpr std::string_view kVersion = MARROWEN_VERSION;
constexpr size_t kHeaderBytes = kMagic.size() + 2 + kVersion.size();

// The fields a snapshot holds, for the writer, the reader and the state key alike, in two parts:
// the rooms', which come last, and the rest before them. The fields that a reader checks before
// it changes anything come first: the room numbers, the end of the adventure and the carried
// flags.
template <class Fields, class RoomFields>
void each_field_of_room(Fields& f, RoomFields& room) {
  for (auto& exit : room.exits) f.number(exit);
  f.number(room.monster);
  f.number(room.object);
  f.number(room.feature);
}

template <class Fields, class State>
void each_room_field(Fields& f, State& state) {
  for (auto& room : state.rooms) each_field_of_room(f, room);
}

template <class Fields, class State, class Record, class Words>
void each_player_field(Fields& f, State& state, Record& record, Words& words) {
  f.number(state.current_room);
  f.number(state.described_room);
  f.small(state.game_over);
  for (auto& carried : state.carried) f.number(carried);
  for (auto& word : words) f.word(word);
  f.word(record.moves);
  f.flag(record.done);
  f.flag(record.won);
  f.flag(record.died);
  f.small(record.exit_status);
  f.number(state.hit_points);
  f.number(state.level);
  f.number(state.points);
  f.number(state.hit_roll);
  f.number(state.armour);
  f.flag(state.knight);
  f.flag(state.immortal);
  f.number(state.hits_for);
  f.number(state.hits_against);
  f.number(state.merlin_visits);
  f.number(state.phoenix_rebirths);
  f.number(state.foe);
  // Of the world tables only the rooms and the phoenix's row change in play; the rest stay as the
  // world data has them, and a restore keeps the ones loaded.
  auto& phoenix = state.phoenix;
  f.number(phoenix.hit_points);
  f.number(phoenix.weapon);
  f.number(phoenix.points);
}

// Every field a snapshot holds, in its order.
template <class Fields, class State, class Record, class Words>
void each_field(Fields& f, State& state, Record& record, Words& words) {
  each_player_field(f, state, record, words);
  each_room_field(f, state);
}

struct Counter {
  size_t bytes = 0;
  void number(const float&) { bytes += 4; }
  template <class T>
  void word(const T&) {
    bytes += 8;
  }
  template <class T>
  void small(const T&) {
    ++bytes;
  }
  void flag(const bool&) { ++bytes; }
};

size_t fixed_bytes() {
  static const size_t bytes = [] {
    Counter counter;
    const GameState state;
    const SessionRecord record;
    const RandomSource::State words{};
    each_field(counter, state, record, words);
    return counter.bytes;
  }();
  return bytes;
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
void put_u32(char* p, uint32_t v) { put_le(p, v); }
void put_u64(char* p, uint64_t v) { put_le(p, v); }
uint32_t get_u32(const char* p) { return get_le<uint32_t>(p); }
uint64_t get_u64(const char* p) { return get_le<uint64_t>(p); }
uint32_t float_bits(float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
float bits_float(uint32_t bits) {
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Reads the fields without keeping them, to check that every number is one.
struct Checker {
  const char* p;
  bool finite = true;
  void number(const float&) {
    // All exponent bits set: an infinity or not a number.
    finite &= (get_u32(p) & 0x7f800000U) != 0x7f800000U;
    p += 4;
  }
  template <class T>
  void word(const T&) {
    p += 8;
  }
  template <class T>
  void small(const T&) {
    ++p;
  }
  void flag(const bool&) { ++p; }
};

struct Writer {
  char* p;
  void number(float f) {
    put_u32(p, float_bits(f));
    p += 4;
  }
  template <class T>
  void word(T w) {
    put_u64(p, static_cast<uint64_t>(w));
    p += 8;
  }
  template <class T>
  void small(T v) {
    *p++ = static_cast<char>(v);
  }
  void flag(bool b) { *p++ = b ? 1 : 0; }
  void text(std::string_view s) {
    put_u32(p, static_cast<uint32_t>(s.size()));
    std::memcpy(p + 4, s.data(), s.size());
    p += 4 + s.size();
  }
};

struct Reader {
  const char* p;
  void number(float& f) {
    f = bits_float(get_u32(p));
    p += 4;
  }
  template <class T>
  void word(T& w) {
    w = static_cast<T>(get_u64(p));
    p += 8;
  }
  template <class T>
  void small(T& v) {
    v = static_cast<T>(static_cast<unsigned char>(*p++));
  }
  void flag(bool& b) { b = *p++ != 0; }
  void text(std::string& s) {
    const uint32_t size = get_u32(p);
    s.assign(p + 4, size);
    p += 4 + size;
  }
};

// The words of a state key: every field as a 32-bit word but the generator's words and the move
// count (the two fields written as words).
struct KeyWords {
  uint32_t* p;
  void number(float f) { *p++ = float_bits(f); }
  template <class T>
  void word(T) {}
  template <class T>
  void small(T v) {
    *p++ = static_cast<uint32_t>(v);
  }
  void flag(bool b) { *p++ = b ? 1 : 0; }
};

struct KeyWordCounter {
  size_t count = 0;
  void number(float) { ++count; }
  template <class T>
  void word(T) {}
  template <class T>
  void small(T) {
    ++count;
  }
  void flag(bool) { ++count; }
};

// How many words the fields give besides the rooms', and a room's.
struct KeyWordCounts {
  size_t player = 0;
  size_t room = 0;
};

// A room gives eight words.
constexpr size_t kRoomWords = 8;

const KeyWordCounts& key_word_counts() {
  static const KeyWordCounts counts = [] {
    const GameState state;
    const SessionRecord record;
    const RandomSource::State no_words{};
    KeyWordCounter player;
    each_player_field(player, state, record, no_words);
    KeyWordCounter room;
    each_field_of_room(room, state.rooms[0]);
    if (room.count > kRoomWords) std::abort();
    return KeyWordCounts{player.count, room.count};
  }();
  return counts;
}

// A text as its length and four characters a word.
uint32_t* put_key_text(uint32_t* p, std::string_view text) {
  *p++ = static_cast<uint32_t>(text.size());
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t packed = 0;
    for (size_t k = 0; k < 4 && i + k < text.size(); ++k) {
      packed |= static_cast<uint32_t>(static_cast<unsigned char>(text[i + k])) << (8 * k);
    }
    *p++ = packed;
  }
  return p;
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

[[noreturn]] void refuse(const std::string& why) {
  throw std::invalid_argument("not a snapshot of this game: " + why);
}

}  // namespace

void write_snapshot(const GameState& state, const RandomSource& random, const SessionRecord& record,
                    std::string& out) {
  const size_t size =
      kHeaderBytes + fixed_bytes() + 8 + state.player_name.size() + state.scroll_answer.size();
  out.resize(size);
  char* p = out.data();
  std::memcpy(p, kMagic.data(), kMagic.size());
  p += kMagic.size();
  *p++ = static_cast<char>(kFormat);
  *p++ = static_cast<char>(kVersion.size());
  std::memcpy(p, kVersion.data(), kVersion.size());
  Writer writer{p + kVersion.size()};
  const RandomSource::State words = random.generator_state();
  each_field(writer, state, record, words);
  writer.text(state.player_name);
  writer.text(state.scroll_answer);
}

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

uint64_t StateKeys::key(const GameState& state, const SessionRecord& record) {
  const KeyWordCounts& counts = key_word_counts();
  // The rooms' digest is the sum of each room's, made with the room's number; few lines change a
  // room, so a room's digest is made again only when its bytes have changed.
  // Rooms of equal bytes give equal words, which is all this asks.
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
  if (!have_rooms_ || std::memcmp(&rooms_, &state.rooms, sizeof rooms_) != 0) {
    for (size_t r = 0; r < rooms_.size(); ++r) {
      const Room& room = state.rooms[r];
      if (have_rooms_ && same_bytes(rooms_[r], room)) continue;
      rooms_[r] = room;
      std::array<uint32_t, kRoomWords> words{};
      KeyWords writer{words.data()};
      each_field_of_room(writer, room);
      const uint64_t digest = digest_words(words.data(), words.size(), r + 16);
      rooms_digest_ += digest - room_digests_[r];
      room_digests_[r] = digest;
    }
    have_rooms_ = true;
  }
  // The rest, and the texts, every time.
  const size_t size =
      counts.player + 2 + (state.player_name.size() + 3) / 4 + (state.scroll_answer.size() + 3) / 4;
  if (words_.size() < size + 8) words_.resize(size + 8);
  KeyWords writer{words_.data()};
  const RandomSource::State no_words{};
  each_player_field(writer, state, record, no_words);
  uint32_t* p = put_key_text(words_.data() + counts.player, state.player_name);
  p = put_key_text(p, state.scroll_answer);
  const size_t used = static_cast<size_t>(p - words_.data());
  std::fill(p, words_.data() + rounded_to_8(used), 0);
  return mix(mix(rooms_digest_) ^ digest_words(words_.data(), rounded_to_8(used), 2));
}

uint64_t state_key(const GameState& state, const SessionRecord& record) {
  StateKeys keys;
  return keys.key(state, record);
}

void read_snapshot(std::string_view bytes, GameState& state, RandomSource& random,
                   SessionRecord& record) {
  if (bytes.size() < kMagic.size() + 2 || bytes.substr(0, kMagic.size()) != kMagic) {
    refuse("it does not begin as a snapshot does");
  }
  const size_t version_size = static_cast<unsigned char>(bytes[kMagic.size() + 1]);
  const std::string_view version = bytes.substr(kMagic.size() + 2, version_size);
  if (static_cast<uint8_t>(bytes[kMagic.size()]) != kFormat || version != kVersion) {
    throw std::invalid_argument(
        "the snapshot was taken by marrowen " + std::string(version) + " (format " +
        std::to_string(static_cast<uint8_t>(bytes[kMagic.size()])) + "); this is marrowen " +
        std::string(kVersion) + " (format " + std::to_string(kFormat) + ")");
  }
  // The two texts stand after the fixed fields, each with its length before it.
  size_t at = kHeaderBytes + fixed_bytes();
  for (int i = 0; i < 2; ++i) {
    if (bytes.size() < at + 4) refuse("it is cut short");
    const uint32_t size = get_u32(bytes.data() + at);
    if (size > bytes.size() - at - 4) refuse("it is cut short");
    at += 4 + size;
  }
  if (at != bytes.size()) refuse("it has bytes after its end");
  const char* body = bytes.data() + kHeaderBytes;
  const float room = bits_float(get_u32(body));
  const float described = bits_float(get_u32(body + 4));
  if (!is_row(room, kRoomCount) || !is_row(described, kRoomCount)) {
    refuse("its room is not on the map");
  }
  if (static_cast<unsigned char>(body[8]) > static_cast<unsigned char>(GameOver::kQuit)) {
    refuse("its end of the adventure is none of the game's");
  }
  for (size_t i = 0; i <= kItemCount; ++i) {
    const float carried = bits_float(get_u32(body + 9 + 4 * i));
    if (carried != 0 && carried != 1) refuse("an item is neither carried nor left");
  }

  Checker checker{body};
  const RandomSource::State no_words{};
  each_field(checker, static_cast<const GameState&>(state),
             static_cast<const SessionRecord&>(record), no_words);
  if (!checker.finite) refuse("it holds a number that is none (infinite, or not a number)");

  Reader reader{body};
  RandomSource::State words{};
  each_field(reader, state, record, words);
  reader.text(state.player_name);
  reader.text(state.scroll_answer);
  random.set_generator_state(words);
}

}  // namespace marrowen
