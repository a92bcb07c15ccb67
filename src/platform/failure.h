// How every port says that a call did not do what it says: a Failure holds the reason, in the
// words of std::generic_category() ("Broken pipe", "No space left on device"), which is what
// strerror says on Linux, so that a player reads the same text on every platform; it is empty
// when the call succeeded. The caller puts what failed (a file's name, "the output") in front.
#pragma once

#include <optional>
#include <string>

namespace marrowen {

using Failure = std::optional<std::string>;

}  // namespace marrowen
