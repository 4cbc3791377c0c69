// What the archive reads from a receipt into the columns it searches: the first receipt's own
// items, each entry of a collective one, and the same values however the text spells them.

#include "archive/core/receipt_columns.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "archive/core/archive_error.h"
#include "archive/core/archive_texts.h"
#include "tests/archive/receipt_samples.h"

namespace {

using archive::ReceiptColumns;
using archive::ReceiptDocument;
using Text = std::optional<std::string>;

constexpr char kUpoNamespace[] = "http://e-deklaracje.mf.gov.pl/Repozytorium/Definicje/UPO/";

// The namespace is declared as the default one, so the items in `inside` belong to it without a
// prefix.
std::string Receipt(const std::string& inside) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Potwierdzenie xmlns=\"") + kUpoNamespace +
         "\">\n" + inside + "</Potwierdzenie>\n";
}

// The same text as UTF-16 (little-endian, with its byte order mark): ASCII only.
std::string AsciiAsUtf16(const std::string& text) {
  // Each character gets a zero high byte, which is right for ASCII alone. The XML declaration
  // inside still says UTF-8, so a reader has to trust the byte order mark over it.
  std::string bytes = "\xFF\xFE";
  for (const char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

TEST(ReceiptColumns, ReadsTheReceiptsItemsAndEachEntry) {
  const archivetest::Entry second{.nip = "1132853869",
                                  .form = "VAT-7",
                                  .year = "2024",
                                  .receivedAt = "2025-01-20T10:00:00+01:00",
                                  .officeCode = "1206"};
  // The first entry keeps the sample's defaults and the second differs from it, so a value read
  // from the wrong entry would show.
  const std::string upo = archivetest::ReceiptWith("REF-1", {archivetest::Entry{}, second});
  const ReceiptColumns columns = archive::ReadReceiptColumns(upo);
  EXPECT_EQ(columns.refId, "REF-1");
  EXPECT_EQ(columns.receivingEntity, "Ministerstwo Finansów (pl)");
  EXPECT_EQ(columns.timeStamp, "2024-04-12T09:41:35.000+02:00");
  // ASSERT and not EXPECT, because the indexing below would run past the end if an entry were
  // missing.
  ASSERT_EQ(columns.documents.size(), 2U);
  const ReceiptDocument& read = columns.documents[1];
  EXPECT_EQ(read.nip, "1132853869");
  EXPECT_EQ(read.form, "VAT-7");
  // The code comes from the attribute and the form from the element's text, so the two are checked
  // apart.
  EXPECT_EQ(read.systemCode, "VAT-7 (29)");
  EXPECT_EQ(read.year, "2024");
  EXPECT_EQ(read.purpose, "1");
  // The entry's own reference, REF-1-1, must not be mixed up with the receipt's, REF-1.
  EXPECT_EQ(read.documentRefId, "REF-1-1");
  EXPECT_EQ(read.receivedAt, "2025-01-20T10:00:00+01:00");
  EXPECT_EQ(read.officeCode, "1206");
  EXPECT_EQ(read.officeName, "Urząd Skarbowy Warszawa-Śródmieście");
  // Entries keep the order they have in the receipt.
  EXPECT_EQ(columns.documents[0].nip, "5260001246");
}

// One case a way of writing a receipt; `nip`, `form` and `systemCode` are those of its one entry.
TEST(ReceiptColumns, ReadsTheSameValuesHoweverTheTextSpellsThem) {
  // An expected nullopt means the item was not found; an empty string in its place would fail the
  // comparison.
  struct Case {
    const char* what;
    std::string upo;
    Text refId;
    Text nip;
    Text form;
    Text systemCode;
  };
  // In the case on repeated items the blank NIP1 is passed over, so 555 wins over the later 666.
  // The empty KodFormularza loses its attribute "A" along with its text, which pairs VAT-7 with
  // "B", the code of the same element. Among the references, &#51; is "3", so 12&#51;4 reads as
  // 1234, and &#80;IT becomes PIT.
  const std::vector<Case> cases = {
      {"a single receipt's items are its own entry",
       Receipt("<NumerReferencyjny> R-2 </NumerReferencyjny><NIP>5260001246</NIP>"
               "<KodFormularza kodSystemowy=\"PIT-37 (29)\">PIT-37</KodFormularza>"),
       "R-2", "5260001246", "PIT-37", "PIT-37 (29)"},
      {"the receipt of a signed file, prefixed, inside the signature's object",
       std::string("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/><Object>"
                   "<u:Potwierdzenie xmlns:u=\"") +
           kUpoNamespace +
           "\"><u:NumerReferencyjny>R-3</u:NumerReferencyjny><u:Dokument><u:NIP1>111</u:NIP1>"
           "</u:Dokument></u:Potwierdzenie></Object></Signature>",
       "R-3", "111", std::nullopt, std::nullopt},
      {"only the first receipt counts, and not one inside it",
       "<Pliki><Potwierdzenie><NumerReferencyjny>first</NumerReferencyjny><Inne><Potwierdzenie>"
       "<NumerReferencyjny>inner</NumerReferencyjny></Potwierdzenie></Inne><NIP>1</NIP></Potwierdzenie>"
       "<Potwierdzenie><NumerReferencyjny>second</NumerReferencyjny><NIP>2</NIP></Potwierdzenie></Pliki>",
       "first", "1", std::nullopt, std::nullopt},
      {"the first item of a kind with a value counts; NIP and NIP1 are one kind",
       Receipt("<Dokument><NIP1> </NIP1><KodFormularza kodSystemowy=\"A\"/><NIP>555</NIP><NIP1>666</NIP1>"
               "<KodFormularza kodSystemowy=\"B\">VAT-7</KodFormularza><KodFormularza>X</KodFormularza>"
               "</Dokument>"),
       std::nullopt, "555", "VAT-7", "B"},
      {"items only at their own level",
       Receipt("<Inne><NumerReferencyjny>no</NumerReferencyjny></Inne><Dokument><Inne><NIP1>9</NIP1></Inne>"
               "<NIP1>1</NIP1></Dokument>"),
       std::nullopt, "1", std::nullopt, std::nullopt},
      {"references in text and in an attribute",
       Receipt("<NumerReferencyjny>a&lt;b&#62;c&amp;d</NumerReferencyjny><Dokument><NIP1>12&#51;4</NIP1>"
               "<KodFormularza kodSystemowy=\"A &amp; B&#33;\">&#80;IT</KodFormularza></Dokument>"),
       "a<b>c&d", "1234", "PIT", "A & B!"},
      {"sections, comments and elements inside an item: its own text only",
       Receipt("<NumerReferencyjny><![CDATA[R<4>]]></NumerReferencyjny><Dokument>"
               "<NIP1><!--a-->12<!--b-->34<?pi x?>5</NIP1>"
               "<KodFormularza kodSystemowy=\"K\">PIT<b>-</b>37</KodFormularza></Dokument>"),
       "R<4>", "12345", "PIT37", "K"},
      {"a file in UTF-16", AsciiAsUtf16(Receipt("<NumerReferencyjny>R-5</NumerReferencyjny><NIP>7</NIP>")),
       "R-5", "7", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReceiptColumns columns = archive::ReadReceiptColumns(c.upo);
    // The reference is compared without the blanks around it: " R-2 " must come out as "R-2". The
    // case with several receipts declares no namespace, so a receipt is found without one too.
    EXPECT_EQ(columns.refId, c.refId);
    // A receipt with no Dokument still yields one document, made from its own items.
    ASSERT_EQ(columns.documents.size(), 1U);
    EXPECT_EQ(columns.documents[0].nip, c.nip);
    // Text inside a child element is left out, and what surrounds it is joined: PIT<b>-</b>37
    // gives PIT37.
    EXPECT_EQ(columns.documents[0].form, c.form);
    EXPECT_EQ(columns.documents[0].systemCode, c.systemCode);
  }
}

TEST(ReceiptColumns, RefusesWhatIsNoUpoSayingWhy) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string_view says;
  };
  // The second case holds a complete receipt followed by a stray "<x>", so the text has to be read
  // to its end before any values are returned. The third is legal XML, but a document type could
  // define entities that change what the items say, so it is refused as if it were not XML.
  const std::vector<Case> cases = {
      {"not XML", "<Potwierdzenie><NIP>1</Potwierdzenie>", archive::texts::kNotXml},
      {"not well-formed after the receipt", Receipt("<NIP>1</NIP>") + "<x>", archive::texts::kNotXml},
      {"a document type of its own",
       "<!DOCTYPE Potwierdzenie [<!ENTITY e \"x\">]><Potwierdzenie><NIP>&e;</NIP></Potwierdzenie>",
       archive::texts::kNotXml},
      {"no receipt", "<Deklaracja><NIP>1</NIP></Deklaracja>", archive::texts::kNoReceipt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      archive::ReadReceiptColumns(c.bytes);
      // Reached only when nothing was raised, which is the failure here.
      ADD_FAILURE() << "read";
    } catch (const archive::ArchiveError& error) {
      EXPECT_EQ(error.Kind(), archive::FaultKind::Refused);
      // Only the beginning is compared, since the message may go on with details after the fixed
      // text.
      EXPECT_EQ(std::string_view(error.what()).substr(0, c.says.size()), c.says) << error.what();
    }
  }
}

}  // namespace
