// The world data text that is part of the program.
#pragma once

#include <string_view>

namespace marrowen {

std::string_view world_data_text();

}  // namespace marrowen
