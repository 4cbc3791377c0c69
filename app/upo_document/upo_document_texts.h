#pragma once
// The UPO document's fixed texts and the one rule for the failure descriptions it passes on.

#include <string>
#include <string_view>

namespace app::upo_texts {

// What a new document holds before anything is loaded.
inline constexpr std::string_view kInitialText = "<test/>";
inline constexpr std::string_view kUtf8 = "UTF-8";
inline constexpr std::string_view kDefaultVersion = "1.0";

inline constexpr std::string_view kNoActiveDocument = "No active document";
inline constexpr std::string_view kUnsupportedEncoding = "Unsupported encoding \"%s\"";
inline constexpr std::string_view kSerialisationFailed = "The document could not be serialised";
// A name the program made in an output folder, already taken by something it does not replace.
inline constexpr std::string_view kSymbolicLinkInFolder =
    "a symbolic link has this name; links in an output folder are never followed or replaced";
inline constexpr std::string_view kNotRegularFileInFolder =
    "something other than a regular file has this name; in an output folder only a regular file is "
    "replaced";

// A description from the operating system or the XML library without its trailing blanks, line
// breaks and full stops (the error display adds its own full stop).
std::string FailureDescription(std::string_view description);

}  // namespace app::upo_texts
