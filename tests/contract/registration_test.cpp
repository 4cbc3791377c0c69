/*
 * Checks what RegisterGateService puts into the two registries: the port type with its operations,
 * and the message classes with their properties. The metadata is read back by interface identifier
 * or C++ type, then used to create messages and to read and write their properties as wire text.
 * The fixture registers into fresh registries before each test, since a second registration into
 * the same ones throws. The last test uses the program-wide registries, where repeating the call
 * is allowed.
 */
#include <gtest/gtest.h>

#include "gateway/base/errors.h"
#include "gateway/base/gateway_hosts.h"
#include "gateway/contract/gate_service.h"
#include "gateway/contract/gate_service_types.h"

namespace gate {
namespace {

// Each test registers into registries of its own.
class Registration : public testing::Test {
 protected:
  void SetUp() override { RegisterGateService(invokables, classes); }

  // Dereferences the result unchecked, so it relies on SetUp having registered the port type.
  const PortTypeInfo& PortType() const { return *invokables.FindByIID(GateServicePortType::kIID); }

  InvokableRegistry invokables;
  RemotableClassRegistry classes;
};

TEST_F(Registration, PortTypeIsFoundByItsIdentifierWithItsDefaultAction) {
  ASSERT_NE(invokables.FindByIID("{58886444-F106-2A9D-2B76-CAAFE9477074}"), nullptr);
  // The placeholder stays in the stored text and is filled in per operation by SoapActionOf.
  EXPECT_EQ(PortType().defaultSoapAction, "urn:%operationName%");
  EXPECT_EQ(invokables.FindByIID("{00000000-0000-0000-0000-000000000000}"), nullptr);
}

TEST_F(Registration, OperationsInSlotOrderWithUrnActions) {
  // type_index is used because type_info itself can be neither copied nor stored in a tuple.
  const std::tuple<std::string, std::type_index, std::type_index> expected[] = {
      {"sendDocument", typeid(sendDocument), typeid(sendDocumentResponse)},
      {"sendUnsignDocument", typeid(sendUnsignDocument), typeid(sendUnsignDocumentResponse)},
      {"sendDocumentWithAttachment", typeid(sendDocumentWithAttachment),
       typeid(sendDocumentWithAttachmentResponse)},
      {"requestUPO", typeid(requestUPO), typeid(requestUPOResponse)}};
  const PortTypeInfo& portType = PortType();
  // Has to hold before the loop, which indexes both lists with the same i.
  ASSERT_EQ(portType.operations.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& [name, request, response] = expected[i];
    const OperationInfo& operation = portType.operations[i];
    EXPECT_EQ(operation.name, name);
    EXPECT_EQ(operation.requestType, request);
    EXPECT_EQ(operation.responseType, response);
    // The default action with the name put in: "urn:%operationName%" becomes "urn:sendDocument"
    // for the first operation.
    EXPECT_EQ(portType.SoapActionOf(operation), "urn:" + name);
  }
}

TEST_F(Registration, EveryMessageClassIsFoundInTheContractNamespace) {
  const std::string ns = ContractNamespace();
  // The namespace is built from the production host constant, so changing that constant changes
  // the namespace of every message as well.
  EXPECT_EQ(ns, "https://" + std::string(kProductionGatewayHost) + "/xsd");
  for (const std::type_index type :
       {std::type_index(typeid(sendDocument)), std::type_index(typeid(sendDocumentResponse)),
        std::type_index(typeid(sendUnsignDocument)), std::type_index(typeid(sendUnsignDocumentResponse)),
        std::type_index(typeid(sendDocumentWithAttachment)),
        std::type_index(typeid(sendDocumentWithAttachmentResponse)), std::type_index(typeid(requestUPO)),
        std::type_index(typeid(requestUPOResponse))}) {
    const ClassInfo* info = classes.FindClass(type);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ns, ns);
    // create() hands back an object through a pointer, and typeid on the object gives its dynamic
    // type. This catches an entry whose factory makes the wrong class.
    EXPECT_EQ(std::type_index(typeid(*info->create())), type);
  }
  // Enumerations are described through the properties that use them and are not found as classes.
  EXPECT_EQ(classes.FindClass(typeid(language)), nullptr);
}

TEST_F(Registration, Language2SharesTheXmlTypeLanguage) {
  // Index 1 is the language property, as refId comes first in requestUPO.
  const EnumInfo* language2Info = classes.FindClass(typeid(requestUPO))->properties[1].enumInfo;
  ASSERT_NE(language2Info, nullptr);
  EXPECT_EQ(language2Info->xmlTypeName, "language");
  ASSERT_EQ(language2Info->members.size(), 3u);
  EXPECT_EQ(language2Info->members[2].name, "pl2");
  // WireOf takes the ordinal: member 2 is called pl2 in C++ but goes out as "pl". OrdinalOf is the
  // way back.
  EXPECT_EQ(language2Info->WireOf(2), "pl");
  EXPECT_EQ(language2Info->OrdinalOf("en"), 1);
  // Three members have the ordinals 0 to 2, so 3 is the first one past the end and gives nullopt.
  EXPECT_EQ(language2Info->WireOf(3), std::nullopt);
  const ClassInfo& unsignInfo = *classes.FindClass(typeid(sendUnsignDocument));
  EXPECT_EQ(unsignInfo.properties[1].enumInfo->xmlTypeName, "language");
  EXPECT_EQ(unsignInfo.properties[1].enumInfo->WireOf(2), "pl");
  EXPECT_EQ(unsignInfo.properties[2].enumInfo->xmlTypeName, "signatureType");
  EXPECT_EQ(unsignInfo.properties[2].enumInfo->WireOf(1), "MPO");
}

TEST_F(Registration, PropertiesInDeclarationOrderWithRequirementAndFlag) {
  struct Expected {
    std::string name;
    PropertyKind kind;
    // Empty for a required property, which has no flag. The check on required below is derived
    // from this.
    std::string flagField;
  };
  const std::pair<std::type_index, std::vector<Expected>> expected[] = {
      {typeid(requestUPO),
       {{"refId", PropertyKind::Text, ""}, {"language", PropertyKind::Enumeration, "Flanguage_Specified"}}},
      {typeid(requestUPOResponse),
       {{"upo", PropertyKind::Text, "Fupo_Specified"},
        {"status", PropertyKind::Int32, ""},
        {"statusOpis", PropertyKind::Text, ""}}},
      {typeid(sendDocumentResponse),
       {{"refId", PropertyKind::Text, "FrefId_Specified"},
        {"status", PropertyKind::Int32, ""},
        {"statusOpis", PropertyKind::Text, ""}}},
      {typeid(sendUnsignDocument),
       {{"document", PropertyKind::Text, ""},
        {"language", PropertyKind::Enumeration, "Flanguage_Specified"},
        {"signatureType", PropertyKind::Enumeration, "FsignatureType_Specified"}}},
      {typeid(sendDocumentWithAttachment),
       {{"attachment", PropertyKind::Bytes, "Fattachment_Specified"}, {"document", PropertyKind::Text, ""}}},
      {typeid(sendDocument), {{"document", PropertyKind::Text, ""}}},
  };
  // The order matters as well as the content, because other code here picks properties by index.
  for (const auto& [type, properties] : expected) {
    const ClassInfo& info = *classes.FindClass(type);
    ASSERT_EQ(info.properties.size(), properties.size()) << info.elementName;
    for (std::size_t i = 0; i < properties.size(); ++i) {
      const PropertyInfo& property = info.properties[i];
      EXPECT_EQ(property.name, properties[i].name) << info.elementName;
      EXPECT_EQ(property.kind, properties[i].kind) << property.name;
      EXPECT_EQ(property.flagField, properties[i].flagField) << property.name;
      EXPECT_EQ(property.required, properties[i].flagField.empty()) << property.name;
    }
  }
  const GateServiceTypes& types = GateServiceTypeTable();
  // Addresses are compared, not contents: both enumerations carry the XML name "language", so only
  // identity shows that each class points to its own description.
  EXPECT_EQ(classes.FindClass(typeid(sendUnsignDocument))->properties[1].enumInfo, &types.languageInfo);
  EXPECT_EQ(classes.FindClass(typeid(requestUPO))->properties[1].enumInfo, &types.language2Info);
}

TEST_F(Registration, PropertyWireAccessGoesThroughTheSetters) {
  const ClassInfo& requestInfo = *classes.FindClass(typeid(requestUPO));
  requestUPO request;
  // A required property counts as present even on a new object whose refId was not set.
  EXPECT_TRUE(requestInfo.properties[0].isPresent(request));  // required
  EXPECT_FALSE(requestInfo.properties[1].isPresent(request));
  // The flag checked below shows that the wire text went through set_language and not straight
  // into the field.
  requestInfo.properties[1].setWire(request, "en");
  EXPECT_EQ(request.language(), language2::en2);
  EXPECT_TRUE(request.language_Specified());
  EXPECT_EQ(requestInfo.properties[1].getWire(request), "en");
  // en2 is the C++ member name, not a wire value. Unlike FromWireValue, which returns nullopt,
  // setWire throws.
  EXPECT_THROW(requestInfo.properties[1].setWire(request, "en2"), EConvertError);

  const ClassInfo& responseInfo = *classes.FindClass(typeid(requestUPOResponse));
  requestUPOResponse response;
  // A thousand characters are too many for the buffer inside a std::string, so they live on the
  // heap and a move hands over the same address. A short text would change its address even when
  // moved.
  std::string upo(1000, 'u');
  // Taken before the move, since upo may not be relied on to hold the text afterwards.
  const char* upoChars = upo.data();
  responseInfo.properties[0].setWire(response, std::move(upo));
  EXPECT_TRUE(response.upo_Specified());
  EXPECT_EQ(response.upo().data(), upoChars) << "a large UPO is moved, not copied";
  responseInfo.properties[1].setWire(response, "-200");
  EXPECT_EQ(response.status(), -200);
  EXPECT_EQ(responseInfo.properties[1].getWire(response), "-200");
  try {
    responseInfo.properties[1].setWire(response, "x7");
    FAIL();
  } catch (const EConvertError& error) {
    // The same message that IntFromWire gives, without the property's name.
    EXPECT_STREQ(error.what(), "'x7' is not a valid integer value");
  }

  const ClassInfo& attachmentInfo = *classes.FindClass(typeid(sendDocumentWithAttachment));
  sendDocumentWithAttachment withAttachment;
  withAttachment.set_attachment({'M', 'a', 'n'});
  // Bytes travel as Base64, so three of them become four characters with no padding.
  EXPECT_EQ(attachmentInfo.properties[0].getWire(withAttachment), "TWFu");
}

TEST_F(Registration, RegisteringTwiceIntoTheSameRegistriesIsRefused) {
  // SetUp has already registered once, so this call is the second.
  EXPECT_THROW(RegisterGateService(invokables, classes), Exception);
}

TEST(ProgramRegistration, RunsOnceAndFillsTheProgramRegistries) {
  // The form without arguments fills registries that last as long as the process, which is why
  // this test does without the fixture.
  RegisterGateService();
  const PortTypeInfo* first = InvRegistry().FindByIID(GateServicePortType::kIID);
  ASSERT_NE(first, nullptr);
  EXPECT_NO_THROW(RegisterGateService());
  // The same address as before: the repeated call neither replaced nor moved the entry, so
  // pointers obtained earlier stay valid.
  EXPECT_EQ(InvRegistry().FindByIID(GateServicePortType::kIID), first);
  // The registry points to the description in the type table instead of holding a copy of it.
  EXPECT_EQ(RemClassRegistry().FindClass(typeid(requestUPOResponse)),
            &GateServiceTypeTable().requestUPOResponseInfo);
}

}  // namespace
}  // namespace gate
