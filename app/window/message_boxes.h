#pragma once
// The modal boxes the program shows over its windows.

#include <string>

namespace app {

// The title of every box: the application title made from the program file's name.
std::string ThisApplicationTitle();

// The error box: error icon, one OK button, over the active window.
void ShowErrorBox(const std::string& title, const std::string& text);

// A plain message box with one OK button, titled with the application title.
void ShowMessage(const std::string& text);

}  // namespace app
