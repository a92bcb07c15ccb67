/*
 * Fills the world's tables by pulling values one after another from a single reader, so the order
 * of the reads is the format. load_credit() takes the twelve codes that open the data and must run
 * on that reader before load_world(). Rows fill from 1 and row 0 keeps its defaults; a throw part
 * way leaves the rows before it written.
 */
#include "world/loader.h"

#include "console/numbers.h"

namespace marrowen {

std::string load_credit(WorldDataReader& reader) {
  std::string credit;
  for (int i = 0; i < 12; ++i) {
    const long long code = to_index(reader.read_number());
    // An empty value reads as 0, so the lower bound refuses it too; the upper keeps the code
    // within one byte.
    if (code < 1 || code > 255) throw WorldDataError("a credit code is not a character");
    credit += static_cast<char>(code);
  }
  return credit;
}

void load_world(WorldDataReader& reader, GameState& state, const LoadTrace& trace) {
  for (int i = 1; i <= kItemCount; ++i) {
    Item& item = state.items[i];
    item.name = reader.read_text();
    item.strength = reader.read_number();
    item.kind = reader.read_number();
  }
  for (int i = 1; i <= kMonsterCount; ++i) {
    Monster& monster = state.monsters[i];
    monster.name = reader.read_text();
    monster.hit_points = reader.read_number();
    monster.weapon = reader.read_number();
    monster.points = reader.read_number();
  }
  // The phoenix's first life; it grows from there as it rises.
  const Monster& phoenix = state.monsters[monster::kPhoenix];
  state.phoenix = {phoenix.hit_points, phoenix.weapon, phoenix.points};
  for (int i = 1; i <= kRoomCount; ++i) {
    RoomText& text = state.room_texts[i];
    text.description = reader.read_text();
    text.blocked_command = reader.read_text();
    Room& room = state.rooms[i];
    for (int j = 1; j <= 7; ++j) {
      const float value = reader.read_number();
      if (j <= 4) {
        room.exits[j] = value;
      } else if (j == 5) {
        room.monster = value;
      } else if (j == 6) {
        room.object = value;
      } else {
        room.feature = value;
      }
      // An empty std::function tests false, so a load without a trace skips the call.
      if (trace) trace(i);
    }
  }
  // Rows 16 to 44 stay blank, there for feature codes such as 22.
  for (int i = 1; i <= kNoticeCount; ++i) {
    Notice& notice = state.notices[i];
    notice.name = reader.read_text();
    notice.verb = reader.read_text();
    notice.text = reader.read_text();
    notice.value = reader.read_number();
  }
  for (int i = 1; i <= kLevelCount; ++i) state.level_thresholds[i] = reader.read_number();
}

}  // namespace marrowen
