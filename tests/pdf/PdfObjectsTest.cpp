/*
 * Checks the PDF syntax that single objects write: scalars, strings and names, arrays and
 * dictionaries, indirect objects and streams. Each case builds an object, sometimes registering it
 * with a TPdfXref to give it an object number, and compares the text it writes into a memory
 * stream. Registered objects placed in containers come out as "N 0 R" references. Only registered
 * objects can be written as full "obj … endobj" blocks. Stream data is compressed from 100 bytes
 * up.
 */
#include <gtest/gtest.h>

#include "PdfTestSupport.h"
#include "pdf/PdfObjects.h"
#include "pdf/PdfXref.h"

namespace tabrix {
namespace {

// Writes only the object's value syntax, without an obj/endobj wrapper, and returns what the
// writer collected.
std::string Bare(TPdfObject& o) {
  TPdfMemoryStream m;
  TPdfWrite w(&m);
  o.WriteTo(w);
  return w.ToPDFString();
}

TEST(PdfObjects, ScalarAndTextSyntax) {
  struct Case {
    std::unique_ptr<TPdfObject> object;
    std::string expected;
  };
  std::vector<Case> cases;
  cases.push_back({std::make_unique<TPdfNull>(), "null"});
  cases.push_back({std::make_unique<TPdfBoolean>(true), "true"});
  cases.push_back({std::make_unique<TPdfBoolean>(false), "false"});
  cases.push_back({std::make_unique<TPdfNumber>(-17), "-17"});
  cases.push_back({std::make_unique<TPdfReal>(12.5), "12.5"});
  cases.push_back({std::make_unique<TPdfReal>(12.0), "12"});
  // Reals keep at most two decimals, so 0.001 rounds down to 0.
  cases.push_back({std::make_unique<TPdfReal>(0.001), "0"});
  cases.push_back({std::make_unique<TPdfText>("a(b)\\c"), "(a\\(b\\)\\\\c)"});
  cases.push_back({std::make_unique<TPdfRawText>("<</Marked true>>"), "<</Marked true>>"});
  // The explicit length 3 keeps the embedded NUL, which is written as the octal escape \000 next
  // to the escaped parenthesis.
  cases.push_back({std::make_unique<TPdfClearText>("x\0)", 3), "(x\\000\\))"});
  // The '#' is written as its hex escape #23, while the space is kept as it is.
  cases.push_back({std::make_unique<TPdfName>("Type 1#"), "/Type 1#23"});
  // Pure ASCII stays a literal string; the two-byte UTF-8 sequence on the next line becomes
  // UTF-16BE hex after the FEFF mark.
  cases.push_back({std::make_unique<TPdfTextUTF8>("Plain (ASCII)"), "(Plain \\(ASCII\\))"});
  cases.push_back({std::make_unique<TPdfTextUTF8>("\xD0\x96"), "<FEFF0416>"});
  // Code page 1252 has these, but PDFDocEncoding reads 0x80-0x9F and
  // 0xA0-0xFF differently, so only ASCII stays literal.
  cases.push_back({std::make_unique<TPdfTextString>(u"\u20AC\u2013"), "<FEFF20AC2013>"});
  cases.push_back({std::make_unique<TPdfTextString>(u"caf\u00E9"), "<FEFF00630061006600E9>"});
  for (auto& c : cases) EXPECT_EQ(Bare(*c.object), c.expected);
}

TEST(PdfObjects, ArraySyntaxAndOwnership) {
  TPdfXref xref;
  // Each Add registers a new indirect object, and numbers are given from 1 in order of
  // registration.
  auto* d1 = xref.Add(std::make_unique<TPdfDictionary>(&xref));
  auto* d2 = xref.Add(std::make_unique<TPdfDictionary>(&xref));
  EXPECT_EQ(d1->ObjectNumber(), 1);
  EXPECT_EQ(d2->ObjectNumber(), 2);

  TPdfArray numbers(&xref, {0, 0, 595, 842});
  EXPECT_EQ(Bare(numbers), "[0 0 595 842]");
  // A null xref makes a direct array that owns its items.
  auto names = TPdfArray::CreateNames(nullptr, {"PDF", "Text", "ImageC"});
  EXPECT_EQ(Bare(*names), "[/PDF/Text/ImageC]");
  EXPECT_NE(names->FindName("Text"), nullptr);
  EXPECT_TRUE(names->RemoveName("Text"));
  EXPECT_FALSE(names->RemoveName("Text"));
  EXPECT_EQ(Bare(*names), "[/PDF/ImageC]");
  // -2 writes without decimals and 0.333 is cut to two decimals.
  EXPECT_EQ(Bare(*TPdfArray::CreateReals(nullptr, {1.5, -2, 0.333})), "[1.5 -2 0.33]");

  TPdfArray refs(&xref);
  refs.AddItem(d1);
  refs.AddItem(d2);
  // Every container holds its own placeholder: the same indirect object twice
  // is referenced twice.
  EXPECT_EQ(refs.AddItem(d1), 2);
  EXPECT_EQ(Bare(refs), "[1 0 R 2 0 R 1 0 R]");
  // GetItems returns the registered object itself, not the reference placeholder the array holds.
  EXPECT_EQ(refs.GetItems(1), d2);

  // A direct array owns its items: passing back an item it already holds returns that item's
  // index, and an unowned object is rejected.
  TPdfArray direct(nullptr);
  auto n = std::make_unique<TPdfNumber>(5);
  TPdfNumber* raw = n.get();
  EXPECT_EQ(direct.AddItem(std::move(n)), 0);
  EXPECT_EQ(direct.AddItem(raw), 0);  // the same direct object is stored once
  EXPECT_EQ(direct.ItemCount(), 1);
  TPdfNumber stranger(1);
  EXPECT_THROW(direct.AddItem(&stranger), EPdfInvalidValue);
  direct.InsertItem(0, std::make_unique<TPdfName>("N"));
  EXPECT_EQ(Bare(direct), "[/N 5]");
}

TEST(PdfObjects, DictionaryOrderLookupAndInternalEntries) {
  TPdfXref xref;
  auto* target = xref.Add(std::make_unique<TPdfDictionary>(&xref));
  TPdfDictionary d(&xref);
  d.AddItem("Length", 10);
  d.AddItem("Type", "Page");
  EXPECT_EQ(Bare(d), "<</Length 10/Type/Page>>");
  d.AddItem("Length", 11);  // setting a key again moves it behind
  EXPECT_EQ(Bare(d), "<</Type/Page/Length 11>>");
  d.AddItem("Parent", static_cast<TPdfObject*>(target));
  d.AddItem("Resources", std::make_unique<TPdfDictionary>(&xref));
  // The trailing true makes the entry internal, so it can be read back but is left out of the
  // written text.
  d.AddItem("Hidden", std::make_unique<TPdfNumber>(3), true);
  EXPECT_EQ(Bare(d), "<</Type/Page/Length 11/Parent 1 0 R/Resources<<>>>>");
  EXPECT_EQ(d.PdfNumberByName("Hidden")->Value(), 3);
  EXPECT_EQ(d.ValueByName("Parent"), target);
  EXPECT_EQ(d.ValueByName("type"), nullptr);  // keys keep their case
  // TypeOf gives the /Type name, or an empty string once that key is gone.
  EXPECT_EQ(d.TypeOf(), "Page");
  d.RemoveItem("Type");
  EXPECT_EQ(d.TypeOf(), "");
  // Both an empty owned pointer and a raw null are refused; the raw case's message is the element
  // class name.
  EXPECT_THROW(d.AddItem("X", std::unique_ptr<TPdfObject>()), EPdfInvalidValue);
  try {
    d.AddItem("X", static_cast<TPdfObject*>(nullptr));
    ADD_FAILURE();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_STREQ(e.what(), "TPdfDictionaryElement");
  }
  d.AddItemTextString("Author", u"\u0418\u0432\u0430\u043D");
  EXPECT_EQ(d.PdfTextStringValueByName("Author"), u"\u0418\u0432\u0430\u043D");
  // A missing key reads as an empty string rather than failing.
  EXPECT_EQ(d.PdfTextValueByName("Missing"), "");
}

TEST(PdfObjects, IndirectWritingAndRegistrationErrors) {
  TPdfXref xref;
  auto* d = xref.Add(std::make_unique<TPdfDictionary>(&xref));
  d->AddItem("K", 1);
  TPdfMemoryStream m;
  TPdfWrite w(&m);
  d->WriteValueTo(w);
  // Generation is always 0 in the header written for a registered object.
  EXPECT_EQ(w.ToPDFString(), "1 0 obj\n<</K 1>>\nendobj\n");
  TPdfDictionary direct(nullptr);
  // An object without a number cannot be written as an indirect block, and neither can a bare
  // placeholder.
  EXPECT_THROW(direct.WriteValueTo(w), EPdfInvalidOperation);
  TPdfVirtualObject placeholder(4);
  EXPECT_THROW(placeholder.WriteValueTo(w), EPdfInvalidOperation);
  // Registration refuses null and refuses an object that already has a number.
  EXPECT_THROW(xref.AddObject(nullptr), EPdfInvalidOperation);
  EXPECT_THROW(xref.AddObject(d), EPdfInvalidOperation);  // already indirect
  EXPECT_EQ(xref.GetObject(7), nullptr);
}

TEST(PdfObjects, StreamsCompressFromHundredBytes) {
  pdftest::FixedClock clock;
  TPdfDocument doc;
  // 99 bytes stay raw with Length equal to the data size; 100 bytes are deflated, and
  // /Filter/FlateDecode is written after the existing attributes.
  for (std::size_t size : {99u, 100u}) {
    TPdfStream* s = doc.CreateStream();
    s->Attributes()->AddItem("Type", "XObject");
    const std::string data(size, 'q');
    s->Writer().Add(data);
    TPdfMemoryStream m;
    TPdfWrite w(&m, doc.CodePage(), &doc);
    s->WriteBareValue(w);
    const std::string out = w.ToPDFString();
    // 8 skips the "\nstream\n" marker itself.
    const std::size_t start = out.find("\nstream\n") + 8;
    const std::size_t end = out.rfind("\nendstream");
    const std::string body = out.substr(start, end - start);
    if (size == 99) {
      EXPECT_EQ(out.substr(0, start), "<</Length 99/Type/XObject>>\nstream\n");
      EXPECT_EQ(body, data);
    } else {
      EXPECT_EQ(out.substr(0, start),
                "<</Length " + std::to_string(body.size()) + "/Type/XObject/Filter/FlateDecode>>\nstream\n");
      EXPECT_EQ(pdftest::Inflate(body), data);
      EXPECT_EQ(static_cast<unsigned char>(body[0]), 0x78);  // zlib header
    }
  }
}

}  // namespace
}  // namespace tabrix
