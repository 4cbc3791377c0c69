/*
 * Checks the message objects and the conversions between their values and the text sent on the
 * wire. Optional properties carry a _Specified flag that only their setter raises, so an absent
 * value can be told from one that equals the default. Enumerations, 32-bit integers and Base64
 * each go through strict converters. Enumerations answer unknown text with nullopt, while the
 * integer and Base64 readers throw EConvertError.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "gateway/base/errors.h"
#include "gateway/contract/gate_service.h"
#include "gateway/contract/wire_text.h"

namespace gate {
namespace {

TEST(MessageClasses, NewObjectsHoldInitialValuesAndNoFlags) {
  requestUPO request;
  EXPECT_EQ(request.refId(), "");
  // The enumeration reads as German before anyone sets it, so the value alone cannot tell whether
  // a language was chosen; the flag can.
  EXPECT_EQ(request.language(), language2::de2);
  EXPECT_FALSE(request.language_Specified());

  requestUPOResponse response;
  EXPECT_EQ(response.upo(), "");
  EXPECT_FALSE(response.upo_Specified());
  EXPECT_EQ(response.status(), 0);
  EXPECT_EQ(response.statusOpis(), "");

  sendUnsignDocument unsign;
  EXPECT_EQ(unsign.language(), language::de);
  EXPECT_EQ(unsign.signatureType(), signatureType::PIT);
  EXPECT_FALSE(unsign.language_Specified());
  EXPECT_FALSE(unsign.signatureType_Specified());
  // Temporaries are enough here, since just the state after construction is of interest.
  EXPECT_FALSE(sendDocumentWithAttachment().attachment_Specified());
  EXPECT_FALSE(sendDocumentResponse().refId_Specified());
}

TEST(MessageClasses, WritingAnOptionalPropertySetsItsFlagForGood) {
  requestUPO request;
  request.set_refId("REF-1");  // required: no flag to touch
  EXPECT_FALSE(request.language_Specified());
  request.set_language(language2::de2);  // the first member counts like any other
  EXPECT_TRUE(request.language_Specified());
  request.set_language(language2::pl2);
  EXPECT_TRUE(request.language_Specified());
  EXPECT_EQ(request.language(), language2::pl2);

  requestUPOResponse response;
  // An empty text still counts as written: the flag records the call to the setter, not whether
  // there is content.
  response.set_upo("");
  EXPECT_TRUE(response.upo_Specified());
  // status and statusOpis are required and have no flag. Writing them must leave the UPO's flag
  // alone.
  response.set_status(-5);
  response.set_statusOpis("opis");
  EXPECT_TRUE(response.upo_Specified());
  EXPECT_EQ(response.status(), -5);

  sendUnsignDocumentResponse sendResponse;
  // The same property name is required in requestUPO, so whether refId has a flag depends on the
  // message class.
  sendResponse.set_refId("");  // optional in the send answers
  EXPECT_TRUE(sendResponse.refId_Specified());

  sendDocumentWithAttachment withAttachment;
  // An attachment of zero bytes is present all the same, unlike one that was not set.
  withAttachment.set_attachment({});
  EXPECT_TRUE(withAttachment.attachment_Specified());
}

TEST(Enumerations, WireValuesBothWays) {
  // Both language enumerations share the wire texts and differ in the C++ member names only, so
  // one row serves the two of them in both directions.
  const std::tuple<language2, language, std::string_view> members[] = {{language2::de2, language::de, "de"},
                                                                       {language2::en2, language::en, "en"},
                                                                       {language2::pl2, language::pl, "pl"}};
  for (const auto& [member2, member, wire] : members) {
    EXPECT_EQ(WireValue(member2), wire);
    EXPECT_EQ(WireValue(member), wire);
    EXPECT_EQ(FromWireValue<language2>(wire), member2);
    EXPECT_EQ(FromWireValue<language>(wire), member);
  }
  EXPECT_EQ(WireValue(signatureType::PIT), "PIT");
  EXPECT_EQ(WireValue(signatureType::MPO), "MPO");
  EXPECT_EQ(FromWireValue<signatureType>("MPO"), signatureType::MPO);
  // Member names are no wire values, and letter case counts.
  EXPECT_EQ(FromWireValue<language2>("pl2"), std::nullopt);
  // An unknown text gives nullopt instead of an exception or a default member, so the caller has
  // to decide what to do about it.
  EXPECT_EQ(FromWireValue<language>("PL"), std::nullopt);
  EXPECT_EQ(FromWireValue<signatureType>("pit"), std::nullopt);
}

// No value means that the text must be refused.
struct IntCase {
  std::string_view text;
  std::optional<std::int32_t> value;
};

class IntFromWireTest : public testing::TestWithParam<IntCase> {};

TEST_P(IntFromWireTest, AcceptsSignedDecimalWithin32BitsOnly) {
  const IntCase& c = GetParam();
  if (c.value) {
    EXPECT_EQ(IntFromWire(c.text), *c.value);
  } else {
    // A try block instead of EXPECT_THROW, because the message is checked too and must quote the
    // text unchanged. FAIL covers the case in which nothing is thrown.
    try {
      IntFromWire(c.text);
      FAIL() << "accepted '" << c.text << "'";
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.Message(), "'" + std::string(c.text) + "' is not a valid integer value");
    }
  }
}

// The limits are tried on both sides: 2147483647 passes and 2147483648 does not. The lowest value
// is written as -2147483647 - 1 because 2147483648 does not fit an int before the minus is
// applied. Leading zeros and a single sign are accepted; blanks, a second sign, hex and fractions
// are not.
INSTANTIATE_TEST_SUITE_P(Texts, IntFromWireTest,
                         testing::Values(IntCase{"200", 200}, IntCase{"0", 0}, IntCase{"-17", -17},
                                         IntCase{"+7", 7}, IntCase{"007", 7},
                                         IntCase{"2147483647", 2147483647},
                                         IntCase{"-2147483648", -2147483647 - 1}, IntCase{"2147483648", {}},
                                         IntCase{"-2147483649", {}}, IntCase{"99999999999999999999", {}},
                                         IntCase{"x7", {}}, IntCase{"7x", {}}, IntCase{"", {}},
                                         IntCase{"-", {}}, IntCase{"+-1", {}}, IntCase{"--1", {}},
                                         IntCase{" 7", {}}, IntCase{"7 ", {}}, IntCase{"0x1F", {}},
                                         IntCase{"1.0", {}}));

TEST(Base64, RoundTripsEveryTailLength) {
  // Sizes 0 to 6 leave each remainder of a division by three, which gives no padding, two signs or
  // one, and they include the empty input.
  for (std::size_t size = 0; size < 7; ++size) {
    std::vector<std::uint8_t> bytes;
    // The values start at 0xF0 and wrap past 255: the fourth is 240 + 21 = 261, stored as 5. High
    // and low bytes are both covered.
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(0xF0 + i * 7));
    EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << size;
  }
  EXPECT_EQ(Base64Encode({'M', 'a', 'n'}), "TWFu");
  EXPECT_EQ(Base64Encode({'M', 'a'}), "TWE=");
  EXPECT_EQ(Base64Encode({'M'}), "TQ==");
  // Line breaks and blanks between the characters are skipped. The rest is TWFu for "Man" and TQ==
  // for "M".
  EXPECT_EQ(Base64Decode("TW\nFu TQ=="), (std::vector<std::uint8_t>{'M', 'a', 'n', 'M'}));
}

TEST(Base64, RefusesWhatIsNotBase64) {
  // In turn: a character outside the alphabet, one padding sign too few, one too many, data after
  // the padding, padding in front, and a lone character whose 6 bits cannot fill a byte.
  for (std::string_view text : {"TW*u", "TQ=", "T===", "TQ==TQ==", "=TQ=", "T"}) {
    EXPECT_THROW(Base64Decode(text), EConvertError) << text;
  }
}

}  // namespace
}  // namespace gate
