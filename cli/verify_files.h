#pragma once
// upo-fetch --verify-file: the signatures of UPO files saved earlier, checked offline.

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// One line a file on `out`: {"file": ..., "signature": {...}} with `json`, else
// "FILE<TAB>signature valid: SIGNER" or "FILE<TAB>signature NOT valid: WHY". Gives the exit code:
// 0 when every signature holds, 1 otherwise. `signerCaFile` as VerifyModule takes it.
int VerifyFiles(const std::vector<std::string>& files, const std::string& signerCaFile, bool json,
                std::ostream& out, std::ostream& err);

}  // namespace cli
