#pragma once
// upo-fetch --verify-file: the signatures of UPO files saved earlier, checked offline.

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// One line a file on `out`: {"file": ..., "signature": {...}} with `json`, else "FILE<TAB>" and
// the verdict as SignatureLine words it (the file name's control characters escaped as well).
// Gives the exit code: 0 when every signature holds, 1 otherwise. `signerCaFile` as VerifyModule
// takes it.
int VerifyFiles(const std::vector<std::string>& files, const std::string& signerCaFile, bool json,
                std::ostream& out, std::ostream& err);

}  // namespace cli
