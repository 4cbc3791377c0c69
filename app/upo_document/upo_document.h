#pragma once
// The UPO document (`XMLDocument1`): the last UPO loaded, its XML text and its file. Links no Qt.

#include <memory>
#include <string>
#include <string_view>

namespace app {

struct FolderEntry;

class UpoDocument {
 public:
  UpoDocument();  // inactive, text "<test/>"
  ~UpoDocument();
  UpoDocument(const UpoDocument&) = delete;
  UpoDocument& operator=(const UpoDocument&) = delete;

  // Closes an active document and replaces the line list with `text`.
  void SetXML(std::string_view text);
  // true parses the line list (EDOMParseError on failure, document inactive); false discards
  // what was parsed without saving.
  void SetActive(bool active);
  bool Active() const;
  // Rewrites the XML declaration (version kept, encoding `name`, standalone kept). Active only.
  void SetEncoding(std::string_view name);
  // The text: on an active document the serialised tree, as lines each followed by CR LF.
  const std::string& XML();
  // Writes the tree to `path` in the encoding its declaration names (UTF-8 after the load
  // sequence, and when it names none); raises "No active document" when inactive.
  void SaveToFile(const std::string& path) const;
  // The same, to a name the program made in an output folder (see ReplacingFile).
  void SaveToFile(const FolderEntry& entry) const;
  // The bytes that SaveToFile writes; raises "No active document" when inactive.
  std::string FileBytes() const;

 private:
  // The tree is the XML library's; its headers stay out of the window's and the console's code.
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The load sequence both request commands run on a received UPO text, which it takes over so
// that the text is released before it is parsed.
void LoadUpo(UpoDocument& document, std::string upoText);

}  // namespace app
