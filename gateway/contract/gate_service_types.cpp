/*
 * Describes the contract's messages as data, so that generic code can read and fill their
 * properties as text without knowing the classes. Templates turn member function pointers into
 * closures that convert between a typed value and its wire text. The table is built in two steps:
 * BuildTypes makes the enumeration descriptions and the message shells, then AddProperties fills
 * in the remaining properties once the table has its final address. That order matters because
 * enumeration properties keep references into the table.
 */
#include "gateway/contract/gate_service_types.h"

#include <utility>

#include "gateway/base/errors.h"
#include "gateway/base/gateway_hosts.h"
#include "gateway/base/text_format.h"
#include "gateway/contract/contract_messages.h"
#include "gateway/contract/gate_service_port_type.h"
#include "gateway/contract/wire_text.h"

namespace gate {
namespace {

constexpr const char* kLanguageXmlType = "language";
constexpr const char* kSignatureTypeXmlType = "signatureType";

// The closures receive the base type and cast back here. An object of another class raises
// std::bad_cast rather than being misread.
template <class C>
const C& As(const TRemotable& object) {
  return dynamic_cast<const C&>(object);
}
template <class C>
C& As(TRemotable& object) {
  return dynamic_cast<C&>(object);
}

// The part shared by every property kind. Without a flag getter the property is required and
// always counts as present; with one it is optional and the object's own flag decides. For "upo"
// the flag field is named "Fupo_Specified".
template <class C>
PropertyInfo Declare(std::string name, PropertyKind kind, bool (C::*flag)() const) {
  PropertyInfo property;
  property.kind = kind;
  property.required = flag == nullptr;
  if (flag) property.flagField = "F" + name + "_Specified";
  property.isPresent = [flag](const TRemotable& object) { return !flag || (As<C>(object).*flag)(); };
  // Moved last, because the flag field's name above is built from it.
  property.name = std::move(name);
  return property;
}

template <class C>
PropertyInfo Text(std::string name, const std::string& (C::*get)() const, void (C::*set)(std::string),
                  bool (C::*flag)() const = nullptr) {
  PropertyInfo property = Declare<C>(std::move(name), PropertyKind::Text, flag);
  property.getWire = [get](const TRemotable& object) { return (As<C>(object).*get)(); };
  property.setWire = [set](TRemotable& object, std::string&& text) { (As<C>(object).*set)(std::move(text)); };
  return property;
}

// The text is converted before the setter is called, so a conversion that throws leaves the object
// as it was.
template <class C>
PropertyInfo Int32(std::string name, std::int32_t (C::*get)() const, void (C::*set)(std::int32_t),
                   bool (C::*flag)() const = nullptr) {
  PropertyInfo property = Declare<C>(std::move(name), PropertyKind::Int32, flag);
  property.getWire = [get](const TRemotable& object) { return IntToWire((As<C>(object).*get)()); };
  property.setWire = [set](TRemotable& object, std::string&& text) {
    (As<C>(object).*set)(IntFromWire(text));
  };
  return property;
}

// `info` is held by address in the property and in both closures, so it must outlive them and must
// not move.
template <class C, class E>
PropertyInfo Enumeration(std::string name, const EnumInfo& info, E (C::*get)() const, void (C::*set)(E),
                         bool (C::*flag)() const = nullptr) {
  PropertyInfo property = Declare<C>(std::move(name), PropertyKind::Enumeration, flag);
  property.enumInfo = &info;
  // language2::pl2 has ordinal 2 and is written as "pl". An ordinal the description doesn't hold
  // is written as empty text.
  property.getWire = [get, &info](const TRemotable& object) {
    return std::string(info.WireOf(static_cast<int>((As<C>(object).*get)())).value_or(std::string_view()));
  };
  property.setWire = [set, &info](TRemotable& object, std::string&& text) {
    std::optional<int> ordinal = info.OrdinalOf(text);
    // Rejected before the setter runs, so neither value nor flag changes. For "fr" the message
    // reads "'fr' is not a valid value of the enumeration language".
    if (!ordinal) {
      throw EConvertError(FormatMessage(contract_messages::kInvalidEnumValue, {text, info.xmlTypeName}));
    }
    (As<C>(object).*set)(static_cast<E>(*ordinal));
  };
  return property;
}

// Carries binary content as Base64 text; as with integers, decoding comes before the setter.
template <class C>
PropertyInfo Bytes(std::string name, const std::vector<std::uint8_t>& (C::*get)() const,
                   void (C::*set)(std::vector<std::uint8_t>), bool (C::*flag)() const = nullptr) {
  PropertyInfo property = Declare<C>(std::move(name), PropertyKind::Bytes, flag);
  property.getWire = [get](const TRemotable& object) { return Base64Encode((As<C>(object).*get)()); };
  property.setWire = [set](TRemotable& object, std::string&& text) {
    (As<C>(object).*set)(Base64Decode(text));
  };
  return property;
}

// The factory makes a new default-constructed C on each call and hands its ownership to the
// caller, so C needs a public default constructor.
template <class C>
ClassInfo Message(const char* elementName, std::vector<PropertyInfo> properties) {
  return ClassInfo{typeid(C), elementName, ContractNamespace(),
                   [] { return std::unique_ptr<TRemotable>(std::make_unique<C>()); }, std::move(properties)};
}

// The three answers to the send operations share one shape.
template <class C>
ClassInfo SendResponse(const char* elementName) {
  return Message<C>(elementName, {Text<C>("refId", &C::refId, &C::set_refId, &C::refId_Specified),
                                  Int32<C>("status", &C::status, &C::set_status),
                                  Text<C>("statusOpis", &C::statusOpis, &C::set_statusOpis)});
}

// The values follow the field order of GateServiceTypes, and each enumeration's pairs follow its
// enumerators, whose integer values serve as ordinals. In a pair the member name comes first, the
// wire value second: "de2" travels as "de". Empty property lists are filled by AddProperties; the
// send responses can be complete already, as they refer to no enumeration.
GateServiceTypes BuildTypes() {
  GateServiceTypes types{
      EnumInfo{kLanguageXmlType, {{"de", "de"}, {"en", "en"}, {"pl", "pl"}}},
      EnumInfo{kSignatureTypeXmlType, {{"PIT", "PIT"}, {"MPO", "MPO"}}},
      EnumInfo{kLanguageXmlType, {{"de2", "de"}, {"en2", "en"}, {"pl2", "pl"}}},
      Message<sendDocument>("sendDocument", {}),
      SendResponse<sendDocumentResponse>("sendDocumentResponse"),
      Message<sendUnsignDocument>("sendUnsignDocument", {}),
      SendResponse<sendUnsignDocumentResponse>("sendUnsignDocumentResponse"),
      Message<sendDocumentWithAttachment>("sendDocumentWithAttachment", {}),
      SendResponse<sendDocumentWithAttachmentResponse>("sendDocumentWithAttachmentResponse"),
      Message<requestUPO>("requestUPO", {}),
      Message<requestUPOResponse>("requestUPOResponse", {}),
  };
  return types;
}

// Must be given the table at its final place, since the enumeration properties refer to its own
// EnumInfo fields. A property passed a `_Specified` getter is optional, the others are required:
// for sendUnsignDocument, `document` is required while `language` and `signatureType` are not.
void AddProperties(GateServiceTypes& types) {
  using SD = sendDocument;
  using SU = sendUnsignDocument;
  using SA = sendDocumentWithAttachment;
  using RU = requestUPO;
  using RR = requestUPOResponse;
  types.sendDocumentInfo.properties = {Text<SD>("document", &SD::document, &SD::set_document)};
  types.sendUnsignDocumentInfo.properties = {
      Text<SU>("document", &SU::document, &SU::set_document),
      Enumeration<SU>("language", types.languageInfo, &SU::language, &SU::set_language,
                      &SU::language_Specified),
      Enumeration<SU>("signatureType", types.signatureTypeInfo, &SU::signatureType, &SU::set_signatureType,
                      &SU::signatureType_Specified)};
  types.sendDocumentWithAttachmentInfo.properties = {
      Bytes<SA>("attachment", &SA::attachment, &SA::set_attachment, &SA::attachment_Specified),
      Text<SA>("document", &SA::document, &SA::set_document)};
  types.requestUPOInfo.properties = {Text<RU>("refId", &RU::refId, &RU::set_refId),
                                     Enumeration<RU>("language", types.language2Info, &RU::language,
                                                     &RU::set_language, &RU::language_Specified)};
  types.requestUPOResponseInfo.properties = {Text<RR>("upo", &RR::upo, &RR::set_upo, &RR::upo_Specified),
                                             Int32<RR>("status", &RR::status, &RR::set_status),
                                             Text<RR>("statusOpis", &RR::statusOpis, &RR::set_statusOpis)};
}

}  // namespace

const GateServiceTypes& GateServiceTypeTable() {
  // The properties point into the table, so they are added where it stays.
  struct Table {
    // Initialised before the constructor body runs, so AddProperties sees the finished
    // descriptions at their lasting address.
    GateServiceTypes types = BuildTypes();
    Table() { AddProperties(types); }
  };
  // A local static is built once, even when several threads make the first call together. Copying
  // the table would leave the copy's closures referring to this one.
  static const Table table;
  return table.types;
}

}  // namespace gate
