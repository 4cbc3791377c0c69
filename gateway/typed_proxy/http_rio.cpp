/*
 * Runs one call as a straight sequence: write the request, set the action, execute, then read the
 * answer. The transport is the only state kept between calls.
 */
#include "gateway/typed_proxy/http_rio.h"

#include "gateway/base/errors.h"
#include "gateway/typed_proxy/answer_reader.h"
#include "gateway/typed_proxy/proxy_messages.h"
#include "gateway/typed_proxy/request_writer.h"

namespace gate {

THTTPRIO::THTTPRIO(std::unique_ptr<SoapTransport> transport) : transport_(std::move(transport)) {
  // The other methods use the transport without a test and rely on this one.
  if (!transport_) throw Exception(proxy_messages::kNoTransport);
}

void THTTPRIO::SetURL(const std::string& url) { transport_->SetURL(url); }

const std::string& THTTPRIO::URL() const { return transport_->URL(); }

std::unique_ptr<TRemotable> THTTPRIO::Invoke(const ClassInfo& requestClass, const ClassInfo& resultClass,
                                             const std::string& soapAction, const TRemotable& request) {
  // Written before the transport is touched, so a request that cannot be written raises with
  // nothing sent.
  const std::string requestDocument = WriteRequest(requestClass, request);
  transport_->SetSoapAction(soapAction);
  std::string answer;
  transport_->Execute(requestDocument, answer);
  // Tested before parsing, so a multipart answer gets its own error and does not reach the XML
  // parser.
  if (!transport_->MultipartBoundary().empty()) {
    throw ESOAPDomConvertError(proxy_messages::kMultipartNotSupported);
  }
  return ReadAnswer(resultClass, answer);
}

}  // namespace gate
