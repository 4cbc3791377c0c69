/*
 * Translates between an enumeration's ordinals and wire texts by position in members; matching is
 * exact, and the first of equal wire texts wins.
 */
#include "gateway/contract/type_info.h"

namespace gate {

std::optional<std::string_view> EnumInfo::WireOf(int ordinal) const {
  if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= members.size()) return std::nullopt;
  return members[static_cast<std::size_t>(ordinal)].wire;
}

std::optional<int> EnumInfo::OrdinalOf(std::string_view wire) const {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].wire == wire) return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace gate
