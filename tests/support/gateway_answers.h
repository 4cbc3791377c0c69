#pragma once
// Answers shaped like the real gateway's.

#include <string>

#include "tests/support/sample_upo.h"

namespace testgw {

enum class UpoCarrier { Cdata, EscapedText };

// The text of <ns:upo> in `upo` as the carrier puts it (CDATA section or escaped text).
std::string CarryUpo(const std::string& upo, UpoCarrier carrier);

// The SOAP envelope the gateway answers requestUPO with (prefixes soapenv and ns).
std::string RequestUpoResponseEnvelope(const std::string& upo, int status, const std::string& statusOpis,
                                       UpoCarrier carrier = UpoCarrier::Cdata);

// The whole HTTP answer around such an envelope: 200, "text/xml; charset=utf-8".
std::string RequestUpoHttpAnswer(const std::string& upo, int status, const std::string& statusOpis,
                                 UpoCarrier carrier = UpoCarrier::Cdata, bool keepAlive = false);

// A SOAP 1.1 Fault envelope.
std::string FaultEnvelope(const std::string& faultString, const std::string& detailXml = {});

}  // namespace testgw
