/*
 * Tests the XML filer by writing objects into memory streams and reading the text back: a golden
 * text fixes the element layout and number texts, a round trip covers every property kind, and a
 * table shows what a validating and a non-validating reader take or leave. Further tests pin the
 * messages for unconvertible texts, the root element check, the first-element probe used for
 * detection, entities and DTDs that must stay inert, and the size and nesting limits on writing
 * and reading. A processed document then goes through XML and is compared with the original
 * through both binary forms, which let floating-point values differ in their last digit.
 */
#include "DocFixture.h"
#include "ExpectError.h"
#include "TestClasses.h"
#include "UDataAlgorithmsPost.h"
#include "UDataPeakParams.h"
#include "UDateTimeText.h"
#include "UExtended.h"
#include "UFormat.h"
#include "UStreams.h"
#include "UVlxReadWrite.h"
#include "UXMLFiler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

using namespace vlx;
using namespace vlx::test;
using ::testing::ElementsAre;

namespace {

// Also checks that the count WriteRoot returns equals the bytes that reached the empty stream.
std::string WriteXml(TDataObject& ARoot) {
  TMemoryStream S;
  TXMLWriter W(&S);
  int32_t Written = W.WriteRoot(&ARoot);
  EXPECT_EQ(Written, S.Size());
  return {reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size())};
}

// Reads with type validation on unless the caller turns it off, as the lenient cases do.
void ReadXml(const std::string& AText, TDataObject& ARoot, bool ATypeValidate = true) {
  TMemoryStream S(std::vector<uint8_t>(AText.begin(), AText.end()));
  TXMLReader R(&S);
  R.SetTypeValidate(ATypeValidate);
  R.ReadRoot(&ARoot, false);
}

// A document of the generic classes around the given values.
std::string Doc(const std::string& ABody, const std::string& ARoot = "datastore") {
  // Doc("x") gives <datastore type="TDataStore" typeid="10001">x</datastore>; the second argument
  // renames the element for the root-signature tests.
  return "<" + ARoot + " type=\"TDataStore\" typeid=\"10001\">" + ABody + "</" + ARoot + ">";
}

bool CanHandle(const std::string& AText) {
  TMemoryStream S(std::vector<uint8_t>(AText.begin(), AText.end()));
  return TXMLReader::Class().CanHandle(S);
}

TEST(XMLFilerTest, FilerClasses) {
  for (const TFilerInfo* Info : {&TXMLWriter::Class().FilerInfo(), &TXMLReader::Class().FilerInfo()}) {
    EXPECT_EQ(Info->RootSignature, "datastore");
    EXPECT_EQ(Info->Description, "XML data file");
    EXPECT_EQ(Info->FileExt, ".xml");
    EXPECT_EQ(Info->FormatType, TFileFormatType::fftXML);
  }
  EXPECT_EQ(TXMLReader::Class().FileMask(), "*.xml");
  TMemoryStream S;
  // The class factories must build the concrete types, a fresh reader validates types by default,
  // and a null stream is refused at construction.
  EXPECT_NE(dynamic_cast<TXMLWriter*>(TXMLWriter::Class().Create(&S).get()), nullptr);
  auto Reader = TXMLReader::Class().Create(&S);
  ASSERT_NE(dynamic_cast<TXMLReader*>(Reader.get()), nullptr);
  EXPECT_TRUE(static_cast<TXMLReader&>(*Reader).TypeValidate());
  EXPECT_THROW(TXMLReader(nullptr), EDataReadWrite);
}

TEST(XMLFilerTest, GoldenDocument) {
  TTestObject Obj;
  Obj.SetByteValue(255);
  Obj.SetIntValue(-7);
  Obj.SetCardValue(4000000000u);
  Obj.SetBoolValue(true);
  Obj.SetColour(tcBlue);
  Obj.SetDoubleValue(0.1 + 0.2);  // 0.30000000000000004: 15 digits
  Obj.SetExtValue(1e-300L);
  Obj.SetAnsiValue({"\xC0\xE1"});  // Windows-1251, written as UTF-8
  Obj.SetText("a<b & \"c\"");
  Obj.SetInt64Value(std::numeric_limits<int64_t>::min());
  Obj.SetUInt64Value(std::numeric_limits<uint64_t>::max());
  Obj.SetWordValue(9);  // 16-bit values are never filed
  Obj.Lines()->Add("x");
  Obj.Lines()->Add("");
  Obj.Child()->SetValue(3);
  Obj.List()->AddItem("one");
  Obj.Values = {1e20, 123456789012.345};  // 14 digits for array elements
  Obj.ExtValues = {1.5L};
  // Points this text fixes: exponents are written as E without a plus sign, booleans and
  // enumerations by name, < and & in text are escaped while quotes are not, an empty line becomes
  // a self-closing element, each string-list line and array element is an element of its own, and
  // nested objects indent two more spaces.
  EXPECT_EQ(WriteXml(Obj),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<datastore type=\"TDataStore\" typeid=\"10001\">\n"
            "  <bytevalue type=\"byte\" typeid=\"1\">255</bytevalue>\n"
            "  <intvalue type=\"integer\" typeid=\"4\">-7</intvalue>\n"
            "  <cardvalue type=\"cardinal\" typeid=\"31\">4000000000</cardvalue>\n"
            "  <boolvalue type=\"boolean\" typeid=\"32\">True</boolvalue>\n"
            "  <colour type=\"enumeration\" typeid=\"33\">Blue</colour>\n"
            "  <doublevalue type=\"double\" typeid=\"8\">0.3</doublevalue>\n"
            "  <extvalue type=\"extended\" typeid=\"10\">1E-300</extvalue>\n"
            "  <ansivalue type=\"string\" typeid=\"20\">\xD0\x90\xD0\xB1</ansivalue>\n"
            "  <text-value type=\"string\" typeid=\"20\">a&lt;b &amp; \"c\"</text-value>\n"
            "  <int64value type=\"int64\" typeid=\"8\">-9223372036854775808</int64value>\n"
            "  <uint64value type=\"uint64\" typeid=\"8\">18446744073709551615</uint64value>\n"
            "  <lines type=\"string\" typeid=\"20\">x</lines>\n"
            "  <lines type=\"string\" typeid=\"20\"/>\n"
            "  <child type=\"TTestChild\" typeid=\"20001\">\n"
            "    <value type=\"integer\" typeid=\"4\">3</value>\n"
            "  </child>\n"
            "  <list type=\"TTestList\" typeid=\"20004\">\n"
            "    <listitem type=\"TTestItem\" typeid=\"20002\">\n"
            "      <name type=\"string\" typeid=\"20\">one</name>\n"
            "      <uniqueid type=\"cardinal\" typeid=\"31\">1</uniqueid>\n"
            "    </listitem>\n"
            "  </list>\n"
            "  <values type=\"double\" typeid=\"8\">1E20</values>\n"
            "  <values type=\"double\" typeid=\"8\">123456789012.35</values>\n"
            "  <extvalues type=\"extended\" typeid=\"10\">1.5</extvalues>\n"
            "</datastore>\n");
  // Whatever the root's class, the document element names the document root.
  TTestChild Child;
  // The child's only property is written, its default 0 included.
  EXPECT_EQ(WriteXml(Child),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<datastore type=\"TDataStore\" typeid=\"10001\">\n"
            "  <value type=\"integer\" typeid=\"4\">0</value>\n"
            "</datastore>\n");
}

TEST(XMLFilerTest, NumberTexts) {
  struct TCase {
    double Value;
    int Digits;
    const char* Text;
  } Cases[] = {
      {0.1 + 0.2, 15, "0.3"},          {1.0 / 3, 15, "0.333333333333333"}, {1.0 / 3, 14, "0.33333333333333"},
      {1e15, 15, "1E15"},              {123456789012345, 15, "123456789012345"}, {1.5e-5, 15, "1.5E-5"},
      {-0.0, 15, "0"},                 {-2.5e-300, 14, "-2.5E-300"},
      {std::numeric_limits<double>::max(), 15, "1.79769313486231E308"},  // the last digit taken down
      {std::numeric_limits<double>::quiet_NaN(), 15, "NAN"},
      {-std::numeric_limits<double>::infinity(), 14, "-INF"},
  };
  // 1e15 already takes the E form at 15 digits while the 15-digit integer 123456789012345 stays
  // plain, and negative zero loses its sign. Rounding the largest double to 15 digits would give
  // 1.79769313486232E308, which is above the largest double.
  for (const TCase& C : Cases) EXPECT_EQ(XmlFloatText(C.Value, C.Digits), C.Text) << C.Text;
  // The long double maximum keeps its exponent of 4932 at 14 digits, far beyond a double's range.
  EXPECT_EQ(XmlFloatText(std::numeric_limits<long double>::max(), 14), "1.1897314953572E4932");
}

TEST(XMLFilerTest, EveryKindRoundTrips) {
  TTestObject Obj;
  Obj.SetByteValue(200);
  Obj.SetIntValue(std::numeric_limits<int32_t>::min());
  Obj.SetCardValue(0xFFFFFFFFu);
  Obj.SetBoolValue(true);
  Obj.SetColour(tcGreen);  // its XML name is empty
  Obj.SetDoubleValue(-1.25e-7);
  Obj.SetExtValue(-3.5e4000L);  // beyond the range of a double
  Obj.SetAnsiValue({"\xC0\xE1 \x98"});
  Obj.SetText("");  // an element without text: read back as empty, not as missing
  Obj.SetInt64Value(std::numeric_limits<int64_t>::max());
  Obj.SetUInt64Value(12345678901234567890u);
  Obj.Lines()->Add(" first ");
  Obj.Lines()->Add("");
  Obj.Lines()->Add("\xD0\xB5\tthird\r\n");
  Obj.Child()->SetValue(-7);
  Obj.Child()->SetInner(std::make_unique<TTestChild>());
  Obj.Child()->Inner()->SetValue(70);
  Obj.SetOptChild(std::make_unique<TTestChild>());
  Obj.OptChild()->SetValue(8);
  Obj.List()->AddItem("one");
  Obj.List()->AddItem("two", 40);
  Obj.Values = {0.5, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()};
  Obj.ExtValues = {1.5L, -2.25L};

  TTestObject Copy;
  Copy.SetText("default");
  const std::string Written = WriteXml(Obj);
  ReadXml(Written, Copy);
  EXPECT_EQ(Copy.ByteValue(), 200);
  EXPECT_EQ(Copy.IntValue(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Copy.CardValue(), 0xFFFFFFFFu);
  EXPECT_TRUE(Copy.BoolValue());
  EXPECT_EQ(Copy.Colour(), tcGreen);
  EXPECT_EQ(Copy.DoubleValue(), -1.25e-7);
  EXPECT_TRUE(Copy.SawLoading);
  EXPECT_EQ(Copy.ExtValue(), -3.5e4000L);
  EXPECT_EQ(Copy.AnsiValue().Bytes, "\xC0\xE1 \x98");
  EXPECT_EQ(Copy.Text(), "");
  EXPECT_EQ(Copy.Int64Value(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Copy.UInt64Value(), 12345678901234567890u);
  EXPECT_THAT(Copy.Lines()->Lines(), ElementsAre(" first ", "", "\xD0\xB5\tthird\r\n"));
  EXPECT_EQ(Copy.Child()->Value(), -7);
  ASSERT_NE(Copy.Child()->Inner(), nullptr);
  EXPECT_EQ(Copy.Child()->Inner()->Value(), 70);
  ASSERT_NE(Copy.OptChild(), nullptr);
  EXPECT_EQ(Copy.OptChild()->Value(), 8);
  ASSERT_EQ(Copy.List()->Count(), 2);
  EXPECT_EQ(Copy.List()->Item(0)->Name(), "one");
  EXPECT_EQ(Copy.List()->Item(1)->UniqueID(), 40u);
  // The next unique id comes out as 41, one above the largest id read, 40.
  EXPECT_EQ(Copy.List()->PeekItemUniqueID(), 41u);
  ASSERT_EQ(Copy.Values.size(), 3u);
  EXPECT_EQ(Copy.Values[0], 0.5);
  EXPECT_TRUE(std::isnan(Copy.Values[1]));
  EXPECT_EQ(Copy.Values[2], -std::numeric_limits<double>::infinity());
  EXPECT_THAT(Copy.ExtValues, ElementsAre(1.5L, -2.25L));
  // Writing the copy gives the same text, so reading and writing again changes nothing for any of
  // these kinds, NaN and infinity included.
  EXPECT_EQ(WriteXml(Copy), Written);
}

// Which value each case reads, as text.
enum TField { fInt, fDouble, fExt, fBool, fColour, fByte, fValues, fExtValues, fLines, fChild, fItems };

// Turns one field into text so a single column of the table covers every kind; long doubles are
// cast to double first, arrays are joined with commas, lists end each entry with a semicolon, and
// booleans use lowercase words unlike the XML's True.
std::string FieldText(const TTestObject& O, TField AField) {
  auto Join = [](const auto& AValues) {
    std::string Out;
    for (const auto& V : AValues) Out += (Out.empty() ? "" : ",") + FormatArg(static_cast<double>(V));
    return Out;
  };
  switch (AField) {
    case fInt: return std::to_string(O.IntValue());
    case fDouble: return FormatArg(O.DoubleValue());
    case fExt: return FormatArg(static_cast<double>(O.ExtValue()));
    case fBool: return O.BoolValue() ? "true" : "false";
    case fColour: return std::to_string(static_cast<int>(O.Colour()));
    case fByte: return std::to_string(O.ByteValue());
    case fValues: return Join(O.Values);
    case fExtValues: return Join(O.ExtValues);
    case fLines: {
      std::string Out;
      for (const std::string& L : O.Lines()->Lines()) Out += L + ";";
      return Out;
    }
    case fChild: return std::to_string(O.Child()->Value());
    case fItems: {
      std::string Out;
      for (int K = 0; K < O.List()->Count(); ++K) Out += O.List()->Item(K)->Name() + ";";
      return Out;
    }
  }
  return {};
}

TEST(XMLFilerTest, LenientAndValidatingReading) {
  // Further rules the rows bear out: integer text may have surrounding white space and a plus
  // sign, but a boolean with a leading space is not recognised. Colour 2 is the starting Blue and
  // 1 the colour whose XML name is empty. The starting line "old" never survives, even when no
  // line is taken, while the starting 9 in Values survives only when no values element is present.
  struct TCase {
    const char* Body;
    bool Validate;
    TField Field;
    const char* Expected;
  } Cases[] = {
      // A wrong or missing typeid leaves the property as it was, unless the reader does not validate.
      {"<intvalue type=\"integer\" typeid=\"4\">5</intvalue>", true, fInt, "5"},
      {"<intvalue typeid=\"8\">5</intvalue>", true, fInt, "42"},
      {"<intvalue>5</intvalue>", true, fInt, "42"},
      {"<intvalue typeid=\"x\">5</intvalue>", true, fInt, "42"},
      {"<intvalue typeid=\"8\">5</intvalue>", false, fInt, "5"},
      {"<intvalue>5</intvalue>", false, fInt, "5"},
      {"<intvalue typeid=\"4\"> +5\n</intvalue>", true, fInt, "5"},
      // Only the first element of a name counts.
      {"<intvalue typeid=\"8\">5</intvalue><intvalue typeid=\"4\">6</intvalue>", true, fInt, "42"},
      // Doubles and extended values accept 8 or 10.
      {"<doublevalue typeid=\"10\">2.5</doublevalue>", true, fDouble, "2.5"},
      {"<doublevalue typeid=\"8\">2.5E3</doublevalue>", true, fDouble, "2500"},
      {"<doublevalue typeid=\"20\">2.5</doublevalue>", true, fDouble, "9.5"},
      {"<extvalue typeid=\"8\">-2.5</extvalue>", true, fExt, "-2.5"},
      {"<extvalue typeid=\"4\">-2.5</extvalue>", true, fExt, "9.5"},
      // Booleans: either identifier in any case; anything else is not found.
      {"<boolvalue typeid=\"32\">FALSE</boolvalue>", true, fBool, "false"},
      {"<boolvalue typeid=\"32\">tRuE</boolvalue>", true, fBool, "true"},
      {"<boolvalue typeid=\"32\">0</boolvalue>", true, fBool, "true"},
      {"<boolvalue typeid=\"32\"> False</boolvalue>", true, fBool, "true"},
      // Enumerations by XML name (exact case), by number; out of range gives the lowest ordinal.
      {"<colour typeid=\"33\">Red</colour>", true, fColour, "0"},
      {"<colour typeid=\"33\"></colour>", true, fColour, "1"},
      {"<colour typeid=\"33\">1</colour>", true, fColour, "1"},
      {"<colour typeid=\"33\">7</colour>", true, fColour, "0"},
      {"<colour typeid=\"33\">-1</colour>", true, fColour, "0"},
      {"<colour typeid=\"33\">red</colour>", true, fColour, "2"},
      {"<colour typeid=\"33\">Purple</colour>", true, fColour, "2"},
      {"<colour typeid=\"20\">Red</colour>", true, fColour, "2"},
      // Array elements of another type keep their position's value; every element counts.
      {"<values typeid=\"8\">1</values><values typeid=\"20\">2</values><values>3</values><values typeid=\"10\">4</values>",
       true, fValues, "1,0,0,4"},
      {"<values typeid=\"8\">1</values><values typeid=\"20\">2</values><values>3</values><values typeid=\"10\">4</values>",
       false, fValues, "1,2,3,4"},
      {"<extvalues typeid=\"8\">1</extvalues><extvalues typeid=\"10\">5</extvalues>", true, fExtValues, "0,5"},
      {"", true, fValues, "9"},
      // String lists: lines of another type are left out.
      {"<lines typeid=\"20\">a</lines><lines typeid=\"4\">b</lines><lines>c</lines>", true, fLines, "a;"},
      {"<lines typeid=\"20\">a</lines><lines typeid=\"4\">b</lines><lines>c</lines>", false, fLines, "a;b;c;"},
      {"<lines typeid=\"4\">b</lines>", true, fLines, ""},
      // A nested object without typeid is read into the existing object only when not validating.
      {"<child><value>5</value></child>", false, fChild, "5"},
      {"<child><value>5</value></child>", true, fChild, "0"},
      {"<child typeid=\"20001\"><value typeid=\"4\">5</value></child>", true, fChild, "5"},
      // Objects of unknown classes, or of classes the property or list does not allow, are skipped.
      {"<list typeid=\"20004\"><listitem typeid=\"20002\"><name typeid=\"20\">a</name></listitem>"
       "<listitem typeid=\"29999\"><name typeid=\"20\">unknown</name></listitem>"
       "<listitem typeid=\"20001\"><name typeid=\"20\">child</name></listitem>"
       "<listitem><name typeid=\"20\">untyped</name></listitem>"
       "<listitem typeid=\"10000\"><name typeid=\"20\">none</name></listitem>"
       "<listitem typeid=\"20002\"><name typeid=\"20\">b</name></listitem></list>",
       true, fItems, "a;b;"},
      {"<child typeid=\"20002\"><value typeid=\"4\">5</value></child>", true, fChild, "0"},
      {"<list typeid=\"20001\"><listitem typeid=\"20002\"><name typeid=\"20\">a</name></listitem></list>", true,
       fItems, ""},
  };
  for (const TCase& C : Cases) {
    TTestObject Obj;
    // Every case starts from values unlike the defaults, 42, 9.5, true, Blue, {9} and a line
    // "old", so a property left untouched shows as its starting value.
    Obj.SetIntValue(42);
    Obj.SetDoubleValue(9.5);
    Obj.SetExtValue(9.5L);
    Obj.SetBoolValue(true);
    Obj.SetColour(tcBlue);
    Obj.Values = {9};
    Obj.Lines()->Add("old");
    ReadXml(Doc(C.Body), Obj, C.Validate);
    EXPECT_EQ(FieldText(Obj, C.Field), C.Expected) << C.Body << (C.Validate ? " (validating)" : "");
  }
}

TEST(XMLFilerTest, TextsThatDoNotConvertAreErrors) {
  struct TCase {
    const char* Element;
    const char* Type;
    const char* Text;
    const char* Message;
  } Cases[] = {
      {"intvalue", "4", "12x", SXmlBadInteger},
      {"intvalue", "4", "", SXmlBadInteger},
      {"intvalue", "4", "2147483648", SXmlBadInteger},
      {"bytevalue", "1", "256", SXmlBadInteger},
      {"cardvalue", "31", "-1", SXmlBadInteger},
      {"int64value", "8", "9223372036854775808", SXmlBadInteger},
      {"uint64value", "8", "0x10", SXmlBadInteger},
      {"doublevalue", "8", "1,5", SXmlBadFloat},
      {"doublevalue", "8", "1e999", SXmlBadFloat},
      {"extvalue", "10", "1.5.2", SXmlBadFloat},
      {"extvalue", "10", "1e5000x", SXmlBadFloat},
      {"values", "8", "one", SXmlBadFloat},
  };
  for (const TCase& C : Cases) {
    TTestObject Obj;
    // A value read before the bad one is kept (the byte is read first of all).
    const bool First = std::string(C.Element) == "bytevalue";
    // 2147483648 is one past the int32 maximum, 256 too large for a byte and -1 negative for a
    // cardinal; "1,5" uses a comma, "1e999" overflows a double and "1e5000x" has trailing text.
    // Each message carries the text and the element name.
    const std::string Body = std::string(First ? "" : "<bytevalue typeid=\"1\">7</bytevalue>") + "<" + C.Element +
                             " typeid=\"" + C.Type + "\">" + C.Text + "</" + C.Element + ">";
    ExpectError<EDataReadWrite>([&] { ReadXml(Doc(Body), Obj); }, Format(C.Message, C.Text, C.Element));
    EXPECT_EQ(Obj.ByteValue(), First ? 0 : 7) << C.Text;
  }
}

TEST(XMLFilerTest, DocumentElementMustBeTheRootSignature) {
  TTestObject Obj;
  Obj.SetIntValue(42);
  const std::string Other = Doc("<intvalue typeid=\"4\">5</intvalue>", "other");
  // A document element other than datastore is refused with a message naming the expected one,
  // before any property is set, so the integer keeps 42; text that does not parse also leaves it.
  ExpectError<EDataReadWrite>([&] { ReadXml(Other, Obj); }, Format(SXmlNoRootElement, "datastore"));
  EXPECT_EQ(Obj.IntValue(), 42);
  // Not XML at all: the parse report.
  EXPECT_THROW(ReadXml("<datastore>", Obj), EXmlUtilsError);
  EXPECT_EQ(Obj.IntValue(), 42);
}

TEST(XMLFilerTest, CanHandleProbesTheFirstElement) {
  struct TCase {
    std::string Text;
    bool Accepted;
  } Cases[] = {
      {Doc(""), true},
      {"<?xml version=\"1.0\"?>\n<datastore/>", true},
      {Doc("", "other"), true},  // typeid 10001 under another name
      {"<other typeid=\" 10001\"/>", true},
      {"<other typeid=\"10002\"/>", false},
      {"<other typeid=\"abc\"/>", false},
      {"<other/>", false},
      {"<x:other xmlns:x=\"urn:x\" x:typeid=\"10001\"/>", false},  // only the attribute named exactly "typeid"
      {"<other><datastore/></other>", false},
      {"<datastore>", false},
      {"<datastore/><datastore/>", false},
      {"", false},
      {"DATASTORE BINFile#", false},
      {"<datastore>&undeclared;</datastore>", false},
      // Entities the document declares leave nothing behind (a leak the sanitizer build would show).
      {"<!DOCTYPE datastore [<!ENTITY i \"in\">]><datastore>&i;</datastore>", true},
      {"<!DOCTYPE datastore [<!ENTITY e SYSTEM \"none.txt\">]><datastore>&e;</datastore>", false},
  };
  // Accepted when the first element is named datastore or carries a typeid of 10001, a leading
  // space tolerated; a datastore nested lower, a second root element, an unclosed document, an
  // undeclared entity and an external entity are refused, while an internal entity is accepted.
  for (const TCase& C : Cases) EXPECT_EQ(CanHandle(C.Text), C.Accepted) << C.Text;

  struct TProbe {
    const char* Text;
    const char* Root;
    int32_t TypeId;
  } Probes[] = {
      {"<a typeid=\"12\" typeid2=\"3\"/>", "a", 12},
      {"<a typeid=\"x12\"/>", "a", 10000},
      {"<a/>", "a", 0},
      {"<p:a xmlns:p=\"urn:p\"><b typeid=\"5\"/></p:a>", "p:a", 0},
  };
  // The probe reports the first element's name as written, prefix included, and only that
  // element's typeid: text that is not a number gives 10000, a missing attribute 0, and a typeid
  // on a child is ignored.
  for (const TProbe& P : Probes) {
    TMemoryStream S(std::vector<uint8_t>(P.Text, P.Text + std::strlen(P.Text)));
    TDataSimpleSAXReader SAX;
    SAX.Parse(S);
    EXPECT_EQ(SAX.RootElement(), P.Root) << P.Text;
    EXPECT_EQ(SAX.RootTypeId(), P.TypeId) << P.Text;
  }
  TMemoryStream Broken(std::vector<uint8_t>{'<', 'a', '>'});
  EXPECT_THROW(TDataSimpleSAXReader().Parse(Broken), ESAXErrorException);
}

TEST(XMLFilerTest, EntitiesAndDtdsFetchAndExpandNothing) {
  namespace fs = std::filesystem;
  // mkdtemp fills the trailing XXXXXX with a unique directory name. The document declares an
  // external DTD and an entity naming a file with a marker text; the value must read
  // "beforeafter", so neither was fetched or expanded.
  std::string Dir = (fs::temp_directory_path() / "vlx-xmlfiler-XXXXXX").string();
  ASSERT_NE(mkdtemp(Dir.data()), nullptr);
  const std::string Secret = Dir + "/secret.txt";
  std::ofstream(Secret) << "TOP-SECRET-CONTENT";
  const std::string Text = "<!DOCTYPE datastore SYSTEM \"http://127.0.0.1:9/none.dtd\" [\n"
                           "  <!ENTITY e SYSTEM \"file://" + Secret + "\">\n]>\n" +
                           Doc("<text-value typeid=\"20\">before&e;after</text-value>");
  TTestObject Obj;
  ReadXml(Text, Obj);
  EXPECT_EQ(Obj.Text(), "beforeafter");
  fs::remove_all(Dir);
}

TEST(XMLFilerTest, TextsXmlCannotHoldAreNotWritten) {
  struct TCase {
    std::string Text;
    bool InList;
  } Cases[] = {
      {"a\x01z", false}, {std::string("a\0z", 3), false}, {"\xFF", false}, {"\xED\xA0\x80", false},
      {"ok\x1B", true},
  };
  // A raw control character, a NUL, a lone 0xFF and a three-byte sequence that is not valid UTF-8
  // are refused in a plain string, an escape character in a string-list line; the message names
  // the element.
  for (const TCase& C : Cases) {
    TTestObject Obj;
    if (C.InList) Obj.Lines()->Add(C.Text);
    else Obj.SetText(C.Text);
    TMemoryStream S;
    S.WriteBuffer("keep", 4);
    TXMLWriter W(&S);
    ExpectError<EDataReadWrite>([&] { W.WriteRoot(&Obj); },
                                Format(SXmlTextNotStorable, C.InList ? "lines" : "text-value"));
    EXPECT_EQ(S.Size(), 4) << "nothing of a failed write reaches the stream";
  }
}

// A document larger than the reader parses is not written: it could never be opened again.
TEST(XMLFilerTest, DocumentsTooLargeToReadBackAreNotWritten) {
  // The same document written without a limit gives the size: one byte less is refused with both
  // numbers in the message, while a limit equal to the size is enough, so the bound is inclusive.
  TTestObject Obj;
  Obj.SetText(std::string(200, 'x'));
  TMemoryStream Whole;
  TXMLWriter(&Whole).WriteRoot(&Obj);
  const int64_t Size = Whole.Size();
  TMemoryStream S;
  S.WriteBuffer("keep", 4);
  TXMLWriter W(&S);
  W.SetMaxDocumentSize(Size - 1);
  ExpectError<EDataReadWrite>([&] { W.WriteRoot(&Obj); },
                              Format(SXmlDocumentTooLarge, std::to_string(Size), std::to_string(Size - 1)));
  EXPECT_EQ(S.Size(), 4) << "nothing of a failed write reaches the stream";
  W.SetMaxDocumentSize(Size);
  W.WriteRoot(&Obj);
  EXPECT_EQ(S.Size(), 4 + Size);
  EXPECT_EQ(XmlMaxDocumentSize, 2147483647) << "what the parser takes";
}

TEST(XMLFilerTest, NestingIsBoundedLikeTheReader) {
  // Chain(n) links n children through Inner, the innermost holding n; Chain(3) is a child, its
  // inner and that one's inner, the last with value 3.
  auto Chain = [](int ADepth) {
    auto Root = std::make_unique<TTestChild>();
    TTestChild* Last = Root.get();
    for (int K = 1; K < ADepth; ++K) {
      Last->SetInner(std::make_unique<TTestChild>());
      Last = Last->Inner();
    }
    Last->SetValue(ADepth);
    return Root;
  };
  // The root holds objects nested XmlMaxNesting deep at most.
  TTestObject Obj;
  Obj.SetChild(Chain(XmlMaxNesting));
  const std::string Text = WriteXml(Obj);
  TTestObject Copy;
  ReadXml(Text, Copy);
  const TTestChild* C = Copy.Child();
  // XmlMaxNesting - 1 steps through Inner reach the innermost child, which must hold
  // XmlMaxNesting.
  for (int K = 1; K < XmlMaxNesting && C; ++K) C = C->Inner();
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->Value(), XmlMaxNesting);

  Obj.SetChild(Chain(XmlMaxNesting + 1));
  // One level more is refused by the writer with the class and the limit; the reader likewise
  // refuses XmlMaxNesting + 1 nested inner elements below the root.
  ExpectError<EDataReadWrite>([&] { WriteXml(Obj); }, Format(SXmlWriteTooDeep, "TTestChild", XmlMaxNesting));
  std::string Deep;
  for (int K = 0; K <= XmlMaxNesting; ++K) Deep += "<inner typeid=\"20001\">";
  for (int K = 0; K <= XmlMaxNesting; ++K) Deep += "</inner>";
  TTestChild Root;
  ExpectError<EDataReadWrite>([&] { ReadXml(Doc(Deep), Root); }, Format(SXmlNestedTooDeep, XmlMaxNesting));
}

// Written as an ISO date and time; reading also takes other layouts, where 6:00:00 PM adds 0.75 of
// a day and 06:00:00 adds 0.25. Text no layout fits fails with text and element, and a NaN
// date-time is refused on writing.
TEST(XMLFilerTest, DateTimes) {
  TDataStore Store;
  Store.SetDateTime(DaysOfDate(2020, 1, 1) + 0.5);
  const std::string Text = WriteXml(Store);
  EXPECT_NE(Text.find("<datetime type=\"datetime\" typeid=\"30\">2020-01-01T12:00:00</datetime>"), std::string::npos);
  struct TCase {
    const char* Text;
    double Value;
  } Cases[] = {
      {"2020-01-01T12:00:00", DaysOfDate(2020, 1, 1) + 0.5},
      {"1.1.2020 12:00:00", DaysOfDate(2020, 1, 1) + 0.5},
      {"1/1/2020 6:00:00 PM", DaysOfDate(2020, 1, 1) + 0.75},
      {"2020-01-01 06:00:00", DaysOfDate(2020, 1, 1) + 0.25},
  };
  for (const TCase& C : Cases) {
    TDataStore Read;
    ReadXml(Doc(std::string("<datetime typeid=\"30\">") + C.Text + "</datetime>"), Read);
    EXPECT_DOUBLE_EQ(Read.DateTime(), C.Value) << C.Text;
  }
  TDataStore Read;
  ExpectError<EDataReadWrite>([&] { ReadXml(Doc("<datetime typeid=\"30\">soon</datetime>"), Read); },
                              Format(SXmlBadDateTime, "soon", "datetime"));
  Store.SetDateTime(std::numeric_limits<double>::quiet_NaN());
  ExpectError<EDataReadWrite>([&] { WriteXml(Store); }, Format(SXmlDateTimeNotStorable, "datetime", "NAN"));
}

// ---- A processed document through XML ----

struct TFixedClock {
  // Installs a clock returning AValue and clears it on destruction, so later tests are not bound
  // to it.
  explicit TFixedClock(double AValue) { SetDataClock([AValue] { return AValue; }); }
  ~TFixedClock() { SetDataClock({}); }
};

// Gaussian peaks on a sloping line in 2 experiments of 2 curves, two zones with a linear base line
// through the marker bounds and every peak group.
std::unique_ptr<TDataStore> ProcessedDocument() {
  auto S = std::make_unique<TDataStore>();
  S->SetAverageOnly(false);
  S->SetDataAuthor("Analyst \xD0\xB5");
  S->SetDataCommentsAsText("first line\r\nsecond & <last>\r\n");
  for (int E = 0; E < 2; ++E) {
    S->ExpSource()->AddNew();
    for (int K = 0; K < 2; ++K) {
      std::vector<double> Y(201);
      for (int I = 0; I < 201; ++I)
        Y[I] = 0.3 + 0.002 * I + (1 + 0.1 * K + 0.5 * E) * std::exp(-0.5 * std::pow((I - 60) / 8.0, 2)) +
               2 * std::exp(-0.5 * std::pow((I - 140) / 11.0, 2));
      auto Curve = std::make_unique<TDataCurveSource>();
      FillCurve(*Curve->CurveSource(), Y);
      S->ExpSource()->Items(E)->CurvesSource()->Add(std::move(Curve));
    }
  }
  // The zones 20..100 and 85..195 overlap from 85 to 100, and each is processed once its
  // experiments are set up.
  for (auto [L, R] : {std::pair{20.0, 100.0}, std::pair{85.0, 195.0}}) {
    TDataZone* Z = S->Zones()->AddNew();
    Z->SetBounds(L, R);
    for (int E = 0; E < 2; ++E) {
      TDataExpZone& EZ = *Z->ExpZoneList()->Items(E);
      auto Linear = std::make_unique<TAlgPostLinearBaseLine>();
      Linear->SetPointsAuto(false);
      EZ.SetAlgBaseLine(std::move(Linear));
      EZ.SetAlgPeakParams(std::make_unique<TAlgPostPeakParams>());
      for (int K = 0; K < 2; ++K) EZ.CurvesZone()->Items(K)->Marker()->SetBounds(L, R);
      EZ.CurvesZone()->CurveAverage()->Marker()->SetBounds(L, R);
    }
    Z->ProcessDataPost();
  }
  return S;
}

// Writes the store as a current binary stream so two documents can be compared record by record.
std::vector<uint8_t> Binary(TDataStore& AStore) {
  TMemoryStream M;
  TVlxBINWriter(&M).WriteRoot(&AStore);
  return M.Bytes();
}

// NaN matches only NaN; equal values, infinities included, pass by ==, since inf - inf is NaN;
// otherwise the gap may reach 1e-13 of the larger magnitude, so 1.0 matches 1.00000000000009.
bool Near(double A, double B) {
  if (std::isnan(A) || std::isnan(B)) return std::isnan(A) && std::isnan(B);
  return A == B || std::fabs(A - B) <= 1e-13 * std::max(std::fabs(A), std::fabs(B));
}

// Compares two binary streams record by record: the same records (identifiers, types, sizes and
// nesting) with the same bytes, except that floating-point values may differ in the last of the
// 14 or 15 digits the XML text keeps. Returns what differs first, or an empty text.
std::string BinaryDifference(const uint8_t* A, const uint8_t* B, size_t ASize, size_t AAt) {
  // Walks A record by record and reads B at the same offsets; AAt is A's offset in the whole
  // stream and serves only the messages.
  size_t P = 0;
  while (P < ASize) {
    if (ASize - P < 6) return "truncated record at " + std::to_string(AAt + P);
    uint16_t Head[3];
    std::memcpy(Head, A + P, 6);
    // Types of 11 and above carry a 4-byte size after the 6-byte header; for lower types the type
    // code is itself the payload size, so a type-8 value has 8 bytes and a type-10 value 10.
    const bool Sized = Head[2] >= 11;
    if (Sized && ASize - P < 10) return "truncated record at " + std::to_string(AAt + P);
    // B is read at A's offsets, which relies on the caller passing streams of equal size.
    if (std::memcmp(A + P, B + P, Sized ? 10 : 6) != 0) return "record header at " + std::to_string(AAt + P);
    int32_t Size = Head[2];
    if (Sized) std::memcpy(&Size, A + P + 6, 4);
    const size_t Payload = P + (Sized ? 10 : 6);
    // Size is checked for sign before the cast and against the bytes left in this object, so a
    // damaged size ends the walk with a message instead of reading past it.
    if (Size < 0 || Payload > ASize || ASize - Payload < static_cast<size_t>(Size))
      return "record runs past its object at " + std::to_string(AAt + P);
    const std::string Where = std::to_string(Head[0]) + ":" + std::to_string(Head[1]) + " at " + std::to_string(AAt + P);
    auto Doubles = [&]() {
      for (int32_t K = 0; K + 8 <= Size; K += 8) {
        double X, Y;
        std::memcpy(&X, A + Payload + K, 8);
        std::memcpy(&Y, B + Payload + K, 8);
        if (!Near(X, Y)) return false;
      }
      return true;
    };
    // A type above NoClassID is a nested object: its payload is compared recursively with the
    // offset advanced, so a message names the place in the whole stream.
    if (Head[2] > NoClassID) {
      std::string Inner = BinaryDifference(A + Payload, B + Payload, static_cast<size_t>(Size), AAt + Payload);
      if (!Inner.empty()) return Inner;
    } else if (Head[2] == 8 || Head[2] == 24) {
      if (!Doubles()) return "value " + Where;
    } else if (Head[2] == 10) {
      if (!Near(static_cast<double>(DecodeExtended(A + Payload)), static_cast<double>(DecodeExtended(B + Payload))))
        return "value " + Where;
    } else if (std::memcmp(A + Payload, B + Payload, static_cast<size_t>(Size)) != 0) {
      return "value " + Where;
    }
    P = Payload + static_cast<size_t>(Size);
  }
  return {};
}

TEST(XMLFilerTest, ProcessedDocumentKeepsItsTree) {
  // Date-times keep whole seconds: the clock stands on one.
  TFixedClock Clock(DaysOfDate(2024, 5, 17) + (10 * 3600 + 11 * 60 + 12) / 86400.0);
  RegisterDocTestClasses();
  auto Original = ProcessedDocument();
  TMemoryStream First;
  TXMLWriter W(&First);
  Original->WriteDocument(W);
  // Writing through WriteDocument marks the original as saved.
  EXPECT_TRUE(Original->DataSaved());
  First.SetPosition(0);
  ASSERT_TRUE(TXMLReader::Class().CanHandle(First));
  First.SetPosition(0);
  auto Loaded = std::make_unique<TDataStore>();
  TXMLReader(&First).ReadRoot(Loaded.get(), false);
  EXPECT_EQ(StructureProblem(*Loaded), "");
  EXPECT_EQ(Loaded->FileInfo()->FormatVersion(), DataFormatVersion);
  EXPECT_EQ(Loaded->DataCommentsAsText(), "first line\r\nsecond & <last>\r\n");

  // The signature field and the four size bytes must match exactly and everything after
  // BinHeaderSize is compared record by record; the other header bytes are not compared.
  const std::vector<uint8_t> A = Binary(*Original), B = Binary(*Loaded);
  ASSERT_EQ(A.size(), B.size());
  EXPECT_EQ(std::memcmp(A.data(), B.data(), BinSignatureField), 0);
  EXPECT_EQ(std::memcmp(A.data() + 23, B.data() + 23, 4), 0) << "data size";
  EXPECT_EQ(BinaryDifference(A.data() + BinHeaderSize, B.data() + BinHeaderSize, A.size() - BinHeaderSize,
                             BinHeaderSize),
            "");
  // The text the loaded document writes is the text it was read from.
  TMemoryStream Second;
  TXMLWriter W2(&Second);
  Loaded->WriteDocument(W2);
  // Although the binary comparison lets the last digit differ, the XML written from the loaded
  // document must equal the first text byte for byte.
  EXPECT_EQ(Second.Bytes(), First.Bytes());
}

}  // namespace
