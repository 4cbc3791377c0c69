#pragma once
// A module of upo-fetch's own, loaded from its place relative to the program only when a run needs
// what it does (see app/upo_pdf_module and app/upo_verify_module).

#include <memory>
#include <string>
#include <string_view>

namespace cli {

class LoadableModule {
 public:
  // `what` names the module in the reason raised, as base::Exception, when it cannot be found or
  // loaded: "WHAT cannot be loaded: REASON".
  LoadableModule(std::string_view what, const char* pathFromProgramFolder);

  // The entry point called `name`, as a pointer of type `Entry`; raises as the constructor does
  // when the module has none.
  template <typename Entry>
  Entry Find(const char* name) const {
    return reinterpret_cast<Entry>(Symbol(name));
  }

 private:
  void* Symbol(const char* name) const;

  struct Unloader {
    void operator()(void* handle) const noexcept;
  };
  std::string cannotLoad_;
  std::unique_ptr<void, Unloader> handle_;
};

}  // namespace cli
