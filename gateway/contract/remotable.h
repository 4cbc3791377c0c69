#pragma once
// Base of every message object of a service contract.

namespace gate {

class TRemotable {
 public:
  virtual ~TRemotable() = default;

 protected:
  TRemotable() = default;
  TRemotable(const TRemotable&) = default;
  TRemotable(TRemotable&&) = default;
  TRemotable& operator=(const TRemotable&) = default;
  TRemotable& operator=(TRemotable&&) = default;
};

}  // namespace gate
