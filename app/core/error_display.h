#pragma once
// What the application's error display shows for an error that escaped a handler.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The text of the error box, or nothing for the silent abort. The innermost error of a nested
// chain speaks (unless its message is empty); a message whose last character is above "." gets one.
std::optional<std::string> ErrorDisplayText(std::exception_ptr error);

// The application title: the program file's name without folder and without everything from its
// first dot on, lower case after the first character ("/x/ReqTool.Main.exe" gives "Reqtool").
std::string ApplicationTitle(std::string_view programPath);

}  // namespace app
