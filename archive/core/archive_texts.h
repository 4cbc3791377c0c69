#pragma once
// The archive's messages. None of them carries a value read from a UPO: NIPs and names are
// personal data and stay out of logs and the timer's journal.

#include <string_view>

namespace archive::texts {

inline constexpr std::string_view kNotXml = "not a UPO: not XML: ";
inline constexpr std::string_view kNoReceipt = "not a UPO: it holds no Potwierdzenie element";
inline constexpr std::string_view kNoRefIdInReceipt = "not a UPO: its receipt names no reference number";
inline constexpr std::string_view kNewerArchive =
    "was made by a newer version of requestupo (schema version %1, this one knows up to %2); it is "
    "left as it is";
inline constexpr std::string_view kNotAnArchive = "is a database, but not a UPO archive";
inline constexpr std::string_view kMigrationFailed = "cannot be brought up to schema version %1: ";
inline constexpr std::string_view kBackupExists = "a file is already there: ";

}  // namespace archive::texts
