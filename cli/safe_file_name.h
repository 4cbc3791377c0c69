#pragma once

#include <string>
#include <string_view>

namespace cli {

// A file name made from a reference number that cannot leave its folder: every character outside
// A-Z, a-z, 0-9, ".", "_" and "-" becomes one "_" (a UTF-8 character of several bytes too), and a
// name that would be empty, "." or ".." gets a leading "_".
std::string SafeFileName(std::string_view refId);

// FOLDER/NAME + extension, NAME being SafeFileName(refId).
std::string SafeFilePath(const std::string& folder, std::string_view refId, std::string_view extension);

}  // namespace cli
