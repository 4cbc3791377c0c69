#pragma once
// The UPO document (`XMLDocument1`): the last UPO loaded, its XML text and its file. Links no Qt.

#include <string>
#include <string_view>
#include <vector>

#include "gateway/xml/xml_ptr.h"

namespace app {

class UpoDocument {
 public:
  UpoDocument();  // inactive, text "<test/>"
  UpoDocument(const UpoDocument&) = delete;
  UpoDocument& operator=(const UpoDocument&) = delete;

  // Closes an active document and replaces the line list with `text`.
  void SetXML(std::string_view text);
  // true parses the line list into a new tree (EDOMParseError on failure, document inactive);
  // false discards the tree without saving.
  void SetActive(bool active);
  bool Active() const;
  // Rewrites the XML declaration (version kept, encoding `name`, standalone kept). Active only.
  void SetEncoding(std::string_view name);
  // The text: on an active document the serialised tree, as lines each followed by CR LF.
  std::string XML();
  // Writes the tree as UTF-8 to `path`; raises "No active document" when inactive.
  void SaveToFile(const std::string& path) const;

 private:
  std::vector<std::string> lines_;
  xml::DocPtr tree_;  // present while active; may be an empty document
};

// The load sequence both request commands run on a received UPO text.
void LoadUpo(UpoDocument& document, std::string_view upoText);

}  // namespace app
