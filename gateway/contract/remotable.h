#pragma once
// Base of every message object of a service contract.

namespace gate {

class TRemotable {
 public:
  virtual ~TRemotable() = default;

  // A literal object is itself the message element, not wrapped in a parameter element.
  bool SerializeLiteral() const { return serializeLiteral_; }

 protected:
  TRemotable() = default;
  TRemotable(const TRemotable&) = default;
  TRemotable(TRemotable&&) = default;
  TRemotable& operator=(const TRemotable&) = default;
  TRemotable& operator=(TRemotable&&) = default;

  void SetSerializeLiteral(bool literal) { serializeLiteral_ = literal; }

 private:
  bool serializeLiteral_ = false;
};

}  // namespace gate
