// Base64 (the standard alphabet, with padding) for the snapshots in the agent loop's JSON.
#pragma once

#include <string>
#include <string_view>

namespace marrowen {

void append_base64(std::string& out, std::string_view bytes);
// Replaces `out` with the bytes `text` encodes; false when it is no base64 text.
bool decode_base64(std::string_view text, std::string& out);

}  // namespace marrowen
