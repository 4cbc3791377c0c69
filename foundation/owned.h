#pragma once
// Owners for what the C libraries hand out (OpenSSL, libxml2, xmlsec, curl, Cairo, Pango, GLib):
// each kind names its own freeing function once, and the object goes with its owner.

#include <memory>

namespace base {

// Calls `Free` on what it is handed. A function taking a base type (void*, a GObject) serves
// every type that converts to it.
template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* object) const noexcept {
    Free(object);
  }
};

// Owns one `T` that `Free` releases.
template <typename T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

}  // namespace base
