#pragma once
// The readable Polish labels of the UPO's element and attribute names, kept in one table.

#include <string_view>

namespace app::pdf {

// The label of a known name (matched without its namespace prefix); any other name as it is.
std::string_view LabelFor(std::string_view localName);

}  // namespace app::pdf
