#pragma once
// The remote-invocation object under a typed proxy: writes the request, hands it to its HTTP
// transport, and reads the answer.

#include <memory>
#include <string>

#include "gateway/contract/remotable.h"
#include "gateway/contract/type_info.h"
#include "gateway/typed_transport/soap_transport.h"

namespace gate {

class THTTPRIO {
 public:
  // Raises gate::Exception without a transport.
  explicit THTTPRIO(std::unique_ptr<SoapTransport> transport);
  THTTPRIO(const THTTPRIO&) = delete;
  THTTPRIO& operator=(const THTTPRIO&) = delete;

  // Transport errors (a URL that is not http or https) go to the caller.
  void SetURL(const std::string& url);
  const std::string& URL() const;

  // One exchange: every call builds its own request and reads its own answer, so a failed call
  // leaves the object usable. Returns nothing when the answer holds no response element.
  std::unique_ptr<TRemotable> Invoke(const ClassInfo& requestClass, const ClassInfo& resultClass,
                                     const std::string& soapAction, const TRemotable& request);

 private:
  std::unique_ptr<SoapTransport> transport_;
};

}  // namespace gate
