// CRC-32C (the Castagnoli polynomial, reflected, as iSCSI and ext4 use it) of a run of bytes:
// the check value of "123456789" is 0xE3069283. Where the processor has an instruction for it
// the instruction does the work, else a table of 8 x 256 words.
#pragma once

#include <cstdint>
#include <string_view>

namespace marrowen {

uint32_t crc32c(std::string_view bytes);

// The table version alone, whatever the processor has (for the tests to compare).
uint32_t crc32c_by_table(std::string_view bytes);

}  // namespace marrowen
