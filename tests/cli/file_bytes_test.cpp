// A saved file's bytes, and why they could not be read.

#include "foundation/file_bytes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace {

TEST(ReadFileBytes, KeepsTheBytesAndTheReasonOfAFailure) {
  const testgw::TempFolder folder("saved-bytes");
  const std::string file = folder / "upo.xml";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read. Binary mode keeps `\r\n` from being translated.
  std::ofstream(file, std::ios::binary) << "a\r\nb\0c";
  EXPECT_EQ(base::ReadFileBytes(file), std::string("a\r\nb"));

  struct Unreadable {
    std::string path;
    std::string reason;
  };
  // The reasons are the system's own texts for a missing path and for a folder where a file was
  // expected.
  for (const Unreadable& row : {Unreadable{folder / "missing.xml", "No such file or directory"},
                                Unreadable{folder.Path().string(), "Is a directory"}}) {
    try {
      base::ReadFileBytes(row.path);
      // Reached only when the read did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << row.path;
    } catch (const base::FileReadError& error) {
      EXPECT_EQ(error.Reason(), row.reason);
      EXPECT_EQ(error.Message(), "cannot read " + row.path + ": " + row.reason);
    }
  }
}

}  // namespace
