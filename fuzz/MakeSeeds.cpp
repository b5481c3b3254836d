// Writes a small corpus of valid inputs for every fuzz target, made with the
// product's own writers where it has one: fuzz_MakeSeeds <folder> fills
// <folder>/<Target>/. Metafiles written by other programs are added by
// scripts/fuzz from the shared test data at run time.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/Cell.h"
#include "document/CustomCellControl.h"
#include "document/Root.h"
#include "foundation/FontCache.h"
#include "foundation/RtfText.h"
#include "foundation/XMLNodes.h"
#include "integration/Fixtures.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Dib.h"
#include "platform/vcl/graphics/Jpeg.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/vcl/system/Filer.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/strings/CodePages.h"
#include "support/ZvkBuilder.h"

using namespace tabrix;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<Byte>;

// Output folder, set once by main before any Save; every seed lands in a subfolder named after its
// target.
fs::path gRoot;

// Creates the target folder on demand; a file that cannot be opened is skipped without any report,
// so a seed can be missing while main still returns 0.
void Save(const char* target, const std::string& name, const Bytes& bytes) {
  const fs::path dir = gRoot / target;
  fs::create_directories(dir);
  if (std::FILE* f = std::fopen((dir / name).c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// Text seeds are stored byte for byte, with no change of encoding.
void Save(const char* target, const std::string& name, const std::string& text) {
  Save(target, name, Bytes(text.begin(), text.end()));
}

// Little-endian, low byte first, keeping only the low 16 bits: 0x0300 is written as 00 03.
void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<Byte>(v));
  b.push_back(static_cast<Byte>(v >> 8));
}
// Little-endian 32-bit value: 22 is written as 16 00 00 00.
void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<Byte>(v >> (8 * i)));
}

// Colours come from the position, so every depth starts from the same picture: at x = 2, y = 1 the
// pixel is red 80, green 60, blue 60. Depths other than 24 are converted from that 24-bit image.
TDib Sample(int width, int height, int bitCount) {
  TDib dib(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) dib.SetPixel(x, y, TRgbQuad{Byte(x * 40), Byte(y * 60), Byte((x + y) * 20), 255});
  return bitCount == 24 ? dib : dib.ConvertTo(bitCount);
}

// A one-image ICO around a DIB of `dib` (colour rows, then the AND mask).
Bytes IconOf(const TDib& dib) {
  // Byte 8 of the header written here holds the height, which is overwritten just below.
  Bytes image = WriteBitmapInfo(dib);
  // The stored height counts the colour rows and the mask rows.
  const std::uint32_t doubled = static_cast<std::uint32_t>(dib.Height() * 2);
  // The doubled height replaces the header's, low byte first: a 4-row image stores 8.
  for (int i = 0; i < 4; ++i) image[8 + i] = static_cast<Byte>(doubled >> (8 * i));
  const Bytes rows = WriteDibBits(dib);
  image.insert(image.end(), rows.begin(), rows.end());
  // The mask has one bit per pixel and its own row stride; every third byte is 0xF0, so the mask
  // is not uniform.
  const std::size_t maskStride = TDib::StrideFor(dib.Width(), 1);
  for (std::size_t i = 0; i < maskStride * static_cast<std::size_t>(dib.Height()); ++i)
    image.push_back(i % 3 == 0 ? 0xF0 : 0x00);
  Bytes ico;
  // Directory header: reserved 0, type 1, one image; the 16-byte entry follows, so the image
  // starts at 6 + 16 = 22, the offset written last.
  Put16(ico, 0);
  Put16(ico, 1);
  Put16(ico, 1);
  ico.push_back(static_cast<Byte>(dib.Width()));
  ico.push_back(static_cast<Byte>(dib.Height()));
  // The colour count fits one byte: 4 bits gives 16, while 8 bits gives 256, which the cast turns
  // into 0, as for 32 bits.
  ico.push_back(dib.BitCount() <= 8 ? static_cast<Byte>(1u << dib.BitCount()) : 0);
  ico.push_back(0);
  Put16(ico, 1);
  Put16(ico, static_cast<unsigned>(dib.BitCount()));
  Put32(ico, static_cast<std::uint32_t>(image.size()));
  Put32(ico, 22);
  ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}

Bytes RecordedEmf() {
  // Records into a metafile kept in memory, with no file name.
  HDC dc = CreateEnhMetaFileW(HDC(), nullptr, nullptr, nullptr);
  HPEN pen = CreatePen(PS_DASH, 1, RGB(200, 0, 0));
  HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 200));
  // The previous objects are kept so they can be put back before the pen and brush are deleted.
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Rectangle(dc, 2, 2, 40, 30);
  Ellipse(dc, 10, 10, 60, 50);
  const POINT points[] = {{0, 0}, {30, 5}, {20, 40}, {5, 25}};
  Polygon(dc, points, 4);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 64, 64);
  const std::u16string text = u"Abc";
  TextOutW(dc, 4, 40, reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<int>(text.size()));
  // The system's own navigation marks: an outline entry, a bookmark and a
  // link to it (kind byte, then its data).
  auto mark = [&](const std::string& bytes) {
    GdiComment(dc, static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
  };
  mark(std::string("\0\1Title", 7));
  mark(std::string("\1Here", 5));
  std::string link("\2", 1);
  // The link's four 32-bit numbers are copied from memory in the machine's byte order, then
  // followed by the name of the bookmark marked just above.
  for (std::int32_t v : {4, 40, 30, 52}) link.append(reinterpret_cast<const char*>(&v), sizeof v);
  mark(link + "Here");
  HRGN clip = CreateRectRgn(5, 5, 50, 50);
  // The last rectangle is drawn under this clip region, so the recording also holds a clipped
  // draw.
  SelectClipRgn(dc, clip);
  Rectangle(dc, 0, 0, 64, 64);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  DeleteObject(clip);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  // The first call only asks for the size; the second fills a buffer of exactly that size.
  Bytes bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(metafile);
  return bytes;
}

// A small WMF (with the placeable header when asked): window setup, a pen,
// a rectangle and a polyline, then the end record.
Bytes SmallWmf(bool placeable) {
  Bytes records;
  // Each record is its size in 16-bit words (a 32-bit field), its function word, then its
  // parameters: 3 words of overhead, so SetWindowExt takes 5 words, 10 bytes.
  auto record = [&](unsigned function, std::initializer_list<unsigned> words) {
    Put32(records, static_cast<std::uint32_t>(3 + words.size()));
    Put16(records, function);
    for (unsigned w : words) Put16(records, w);
  };
  record(0x020C, {100, 100});                 // SetWindowExt (y, x)
  record(0x020B, {0, 0});                     // SetWindowOrg
  record(0x02FA, {0, 1, 0, 0x00FF, 0});       // CreatePenIndirect: style, width (x, y), colour
  record(0x012D, {0});                        // SelectObject
  record(0x041B, {80, 90, 10, 10});           // Rectangle (bottom, right, top, left)
  // The point count 3, then the points (0,0), (50,20) and (90,90).
  record(0x0325, {3, 0, 0, 50, 20, 90, 90});  // Polyline
  record(0x0000, {});                         // end
  Bytes wmf;
  if (placeable) {
    // Placeable header: key, handle 0, bounding box 0,0,100,100, 1440 units per inch, reserved 0,
    // then the checksum, the XOR of the ten words before it (20 bytes).
    Put32(wmf, 0x9AC6CDD7);
    Put16(wmf, 0);
    Put16(wmf, 0);
    Put16(wmf, 0);
    Put16(wmf, 100);
    Put16(wmf, 100);
    Put16(wmf, 1440);
    Put32(wmf, 0);
    unsigned checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2) checksum ^= wmf[i] | (wmf[i + 1] << 8);
    Put16(wmf, checksum);
  }
  Put16(wmf, 1);  // memory metafile
  Put16(wmf, 9);  // header words
  Put16(wmf, 0x0300);
  // Size in words of the header and the records, without the placeable header: records of
  // 5+5+8+4+7+10+3 = 42 words give 51.
  Put32(wmf, static_cast<std::uint32_t>(9 + records.size() / 2));
  Put16(wmf, 1);  // objects
  Put32(wmf, 7);  // largest record in words
  Put16(wmf, 0);
  wmf.insert(wmf.end(), records.begin(), records.end());
  return wmf;
}

Bytes NodeStreamSample() {
  // The tree holds content, a number value, a tag, named values, a nested child with its own
  // child, binary data and an empty child.
  TXMLNodes root("Book");
  root.SetContent("root text");
  root.SetValue(2.5);
  root.SetTag(-7);
  root.SetValue(u"Name", u"Sheet");
  root.SetValue(u"Count", u"3");
  TXMLNodes* sheet = root.CreateNode("Sheet");
  sheet->SetContent("cells");
  sheet->SetValue(u"Width", u"120");
  TXMLNodes* cell = sheet->CreateNode("Cell");
  cell->SetContent("A1");
  TMemoryStream payload;
  const char blob[] = "data block";
  // sizeof counts the terminating NUL, so 11 bytes are stored.
  payload.Write(blob, sizeof blob);
  cell->SetData(&payload);
  root.CreateNode("Empty");
  TMemoryStream out;
  root.SaveRawStream(&out);
  return out.Bytes();
}

// A document with a metafile picture and a bitmap picture beside a text,
// written by the product's writer.
std::string PicturesDocument() {
  // Invisible control: the document is built and saved without a window.
  TCustomCellControl control{TCustomCellControl::InvisibleTag{}};
  TCell* root = control.Root();
  root->SetText(u"Pictures");
  TCell* drawing = root->AddCell(80);
  TCell* pixels = root->AddCell(160);
  TMetafile metafile;
  metafile.SetWidth(60);
  metafile.SetHeight(40);
  {
    TMetafileCanvas canvas(&metafile, nullptr);
    canvas.Rectangle(2, 2, 50, 30);
    canvas.TextOut(4, 8, u"Зн");
  }
  drawing->SetGraphic(&metafile);
  TBitmap bitmap(6, 4);
  bitmap.Canvas()->Brush()->SetColor(clRed);
  // Only the left half, columns 0 to 2 of 6, is filled red.
  bitmap.Canvas()->FillRect(TRect(0, 0, 3, 4));
  pixels->SetGraphic(&bitmap);
  TStringStream out;
  control.SaveToStream(&out);
  return out.DataString();
}

}  // namespace

// One RTF comes from the product's own writer, built from a font, its bold variant and a chain of
// runs; the other is written by hand with a code page, two fonts, a colour table, hex and Unicode
// escapes and an ignorable destination.
void RtfSeeds() {
  LOGFONTW lf{};
  // A negative height asks GDI for the character height rather than the cell height.
  lf.lfHeight = -13;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = 204;
  // lf was zeroed, so the face name keeps a terminating zero after the five copied characters.
  for (int i = 0; u"Arial"[i]; ++i) lf.lfFaceName[i] = u"Arial"[i];
  const HFONT arial = GetLogFontHandle(lf);
  lf.lfWeight = FW_BOLD;
  const HFONT bold = GetLogFontHandle(lf);
  // Each call after the first is given the run before it, so runs heads a chain of three.
  PRichInfo runs = NewRichInfo(nullptr, rtColor, 0x0000FF, 2);
  PRichInfo last = NewRichInfo(runs, rtInplace, 3, 3);
  NewRichInfo(last, rtFont, bold.Id, 4);
  UnicodeString rtf;
  RichTextToRtf(rtf, u"abXYZ\\{ж}\r\nend", TRichHeader{0, arial.Id, 0}, runs);
  // The runs and both font handles are released before the cache itself is freed.
  FreeRichInfo(runs, false);
  ReleaseFontHandle(arial);
  ReleaseFontHandle(bold);
  FreeFontCache();
  // Saved as UTF-8, the form the RtfText target converts its input from.
  Save("RtfText", "written.rtf", Utf16ToUtf8(rtf));
  Save("RtfText", "richedit.rtf",
       std::string("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}"
                   "{\\f1\\fnil\\fcharset0 Times New Roman;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                   "\\uc1\\pard\\f0\\fs20\\'cf\\'f0\\b\\'e8\\b0 \\cf1\\f1 caf\\'e9\\u1078?\\i\\ul\\strike "
                   "^x\\par\\plain y{\\*\\generator g;}\\par\r\n}"));
}

// Each entry is its name's length in bytes, the name, four 32-bit values and a whole document; the
// names are UTF-16 "Alpha", four bytes, and five bytes, an odd length.
void PackageSeeds() {
  auto put32 = [](std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
  };
  test::ZvkDocument doc;
  doc.Root.Text = "Resource";
  // One document is built once and repeated in all three entries.
  const std::string zvk = test::BuildZvk(doc);
  std::string package;
  put32(package, 0x00240669);
  put32(package, 3);
  for (const std::string& name :
       {std::string("A\0l\0p\0h\0a\0", 10), std::string("\x11\x04\x35\x04", 4), std::string("o\0d\0d", 5)}) {
    put32(package, static_cast<std::uint32_t>(name.size()));
    package += name;
    for (std::uint32_t v : {0u, 0u, 500u, 700u}) put32(package, v);
    package += zvk;
  }
  Save("Package", "three.wpk", package);
}

int main(int argc, char** argv) {
  // With a wrong argument count only the usage line is printed, exit code 2, and nothing is
  // written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_MakeSeeds <folder>\n");
    return 2;
  }
  gRoot = argv[1];

  Save("NodeStream", "tree.bin", NodeStreamSample());
  {
    // A single node with no content, values or children.
    TXMLNodes lone("Only");
    TMemoryStream out;
    lone.SaveRawStream(&out);
    Save("NodeStream", "lone.bin", out.Bytes());
  }

  // Each depth gives a BMP file for the Dib and Picture targets and a packed DIB, the same bytes
  // with the kBitmapFileHeaderSize-byte file header cut off.
  for (int bits : {1, 4, 8, 24, 32}) {
    const Bytes bmp = WriteBmpFile(Sample(5, 3, bits));
    Save("Dib", "bmp" + std::to_string(bits), bmp);
    Save("Picture", "bmp" + std::to_string(bits), bmp);
    Save("Dib", "packed" + std::to_string(bits), Bytes(bmp.begin() + kBitmapFileHeaderSize, bmp.end()));
  }

  const Bytes jpeg = EncodeJpeg(Sample(9, 7, 24), 80);
  const Bytes grey = EncodeJpeg(Sample(9, 7, 24), 50, true);
  Save("Jpeg", "colour.jpg", jpeg);
  Save("Jpeg", "grey.jpg", grey);
  Save("Picture", "colour.jpg", jpeg);

  for (int bits : {4, 8, 32}) {
    const Bytes ico = IconOf(Sample(4, 4, bits));
    Save("Icon", "icon" + std::to_string(bits) + ".ico", ico);
    Save("Picture", "icon" + std::to_string(bits) + ".ico", ico);
  }

  // One recording is shared by the EMF player, the PDF replay and the picture targets.
  const Bytes emf = RecordedEmf();
  Save("EmfPlayer", "recorded.emf", emf);
  Save("PdfReplay", "recorded.emf", emf);
  Save("Picture", "recorded.emf", emf);

  for (bool placeable : {false, true}) {
    const Bytes wmf = SmallWmf(placeable);
    const std::string name = placeable ? "placeable.wmf" : "plain.wmf";
    Save("WinMetafile", name, wmf);
    Save("Picture", name, wmf);
  }

  {
    // A list of three integers of differing sign and size, a boolean, and strings in ASCII, in
    // Cyrillic and of 40 repeated CJK characters.
    TWriter writer;
    writer.WriteListBegin();
    for (std::int32_t v : {5, -300, 70000}) writer.WriteInteger(v);
    writer.WriteBoolean(true);
    writer.WriteString(u"plain");
    writer.WriteString(u"Строка");
    writer.WriteString(std::u16string(40, u'\u4E2D'));
    writer.WriteListEnd();
    Save("Filer", "values.bin", writer.Bytes());
  }

  {
    // An empty document, exactly as the product saves it.
    TCustomCellControl control{TCustomCellControl::InvisibleTag{}};
    TStringStream out;
    control.SaveToStream(&out);
    Save("ZvkDocument", "empty.zvk", out.DataString());
  }
  {
    test::ZvkDocument doc;
    doc.Fonts.push_back(test::ZvkFont{"Times New Roman", 12, 1, 0xFF, 204, 0});
    doc.Root.Name = "Root";
    doc.Root.Vertical = true;
    test::ZvkCell a;
    a.Offset = 40;
    a.Text = "Total";
    a.Formula = "=1+2";
    a.Format = "0.00";
    a.Borders = std::array<test::ZvkBorder, 4>{};
    a.Runs = std::vector<test::ZvkRun>{test::ZvkRun{1, 1, {}, 0, 3}};
    test::ZvkCell b;
    b.Offset = 80;
    b.Name = "Cell2";
    b.FontIndex = 1;
    // b holds two copies of a, so the tree has a nested level and repeated cells.
    b.Children = {a, a};
    doc.Root.Children = {a, b};
    // The header name matches b's Name.
    doc.HeaderName = "Cell2";
    Save("ZvkDocument", "tree.zvk", test::BuildZvk(doc));
    // The same tree, written without the table.
    doc.WithTable = false;
    Save("ZvkDocument", "no-table.zvk", test::BuildZvk(doc));
    // Right and bottom margins that leave a small print area: its raster
    // pages are small enough for the converter target (see Convert.cpp).
    doc.WithTable = true;
    doc.Margins = {4, 160, 4, 260};  // left, right, top, bottom
    // The three letters follow the document bytes in the same seed.
    Save("Convert", "bmp-small-page.zvk", test::BuildZvk(doc) + "bmp");
  }

  // Converter seeds: the documents above, a document of several pages with
  // a header and a footer on each, and one with pictures; scripts/fuzz adds
  // the demo document.
  for (const char* name : {"empty.zvk", "tree.zvk", "no-table.zvk"}) {
    // Reads back files saved above, so this loop must follow them; a file that failed to save
    // reads as empty and becomes an empty seed.
    std::ifstream in(gRoot / "ZvkDocument" / name, std::ios::binary);
    Save("Convert", name, std::string(std::istreambuf_iterator<char>(in), {}));
  }
  {
    testing::RowsDocument rows;
    // Even rows read "Row", a tab and the number; odd rows read "Строка" and the number, so row 3
    // is "Строка 3".
    for (int i = 0; i < 40; ++i)
      rows.Texts.push_back(i % 2 ? "Строка " + std::to_string(i) : "Row\t" + std::to_string(i));
    rows.Header = "Заголовок";
    rows.Footer = "Footer";
    Save("Convert", "pages.zvk", testing::BuildRowsDocument(rows));
  }
  Save("Convert", "pictures.zvk", PicturesDocument());
  // The same documents to raster pages as well (see Convert.cpp).
  for (const char* name : {"tree.zvk", "pages.zvk", "pictures.zvk"}) {
    // Reads from the Convert folder, so pages.zvk and pictures.zvk must already be saved there.
    std::ifstream in(gRoot / "Convert" / name, std::ios::binary);
    Save("Convert", std::string("bmp-") + name, std::string(std::istreambuf_iterator<char>(in), {}) + "bmp");
  }

  // A comment line, spaces around '=', a comma decimal, a quoted value, a hex value, a key without
  // '=', and the section name again in other case with a second Width.
  Save("IniFile", "plain.ini",
       std::string("; settings\r\n[Main]\r\nWidth=120\r\nRatio = 1,5\r\nName=\"quoted\"\r\n\r\n[Other]\r\n"
                   "Flag=0x10\r\nKeyOnly\r\n[main]\r\nWidth=7\r\n"));
  // A UTF-8 byte order mark before a Cyrillic section, key and value.
  Save("IniFile", "utf8.ini", std::string("\xEF\xBB\xBF[Раздел]\nКлюч=значение\n"));
  // UTF-16 little-endian text behind its byte order mark.
  static constexpr char kUtf16[] =
      "\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0"
      "1\0";
  // The length drops only the literal's closing NUL; built from the pointer alone the string would
  // stop at the first embedded NUL.
  Save("IniFile", "utf16.ini", std::string(kUtf16, sizeof kUtf16 - 1));

  // A null, an empty string, a mixed array, escapes in a nested value and a markup character in a
  // value.
  Save("JsonNodes", "object.json",
       std::string(R"({"name": "a<b", "n": null, "e": "", "list": [1, "two", true, null], )"
                   R"("sub": {"k": "v\n\"q\""}, "RCDATA": "SGVsbG8="})"));
  // Objects with different keys in one array, and an empty array.
  Save("JsonNodes", "folded.json", std::string(R"([{"id": 1, "text": "A"}, {"id": 2, "text": "B", "x": 3}, []])"));
  // Not valid JSON: no opening brace, '=' in place of ':', two raw high bytes and trailing text.
  Save("JsonNodes", "pairs.json", std::string("\"a\"=1, \"b\": \"\xD0\xE0\"} tail"));

  // What the rich edit writes, with two paragraphs and a change of format,
  // and a text as another editor writes it.
  Save("RichEditRtf", "written.rtf",
       std::string("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}"
                   "{\\f1\\fnil\\fcharset0 Courier New;}}{\\colortbl\\red0\\green0\\blue0;"
                   "\\red255\\green0\\blue0;}\\pard\\qc\\plain\\f0\\fs20\\cf0 Title\\par\\pard\\plain"
                   "\\f1\\fs24\\cf1\\b\\i\\ul\\strike \\u1046\\'c6y\\{\\}\\par }"));
  // A style sheet, an info group, two replacement characters per Unicode escape, nested groups, an
  // unknown ignorable destination, a picture, a line break and a tab.
  Save("RichEditRtf", "other.rtf",
       std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}"
                   "{\\stylesheet{\\s0 Normal;}}{\\info{\\title t}}\\viewkind4\\uc2\\pard\\qr\\f0\\fs22 "
                   "{\\b bold {\\i both}}\\'e0\\u1078??{\\*\\unknown skipped}{\\pict ff00}\\line x\\tab y\\par\r\n}"));

  // A header line, then lines of form class, kind and hex data separated by tabs.
  Save("FormState", "placement.state",
       std::string("TabrixFormState 1\nTPreviewForm\tLocation\t2C0000000000000001000000FFFFFFFFFFFFFFFF"
                   "FFFFFFFFFFFFFFFF0A000000140000008C020000D0010000\nTPrintSetupForm\tOther\t00ff\n"));

  // A name quoted around a comma, a quoted path with a space, a fifth field, an entry with only
  // two fields, and a second section.
  Save("RegistryInf", "formats.inf",
       std::string("[CellFormats]\r\nExcel=xls,xlsconv.so,OpenXls,SaveXls\r\n"
                   "\"Text, tabbed\"=txt,\"/opt/conv/my lib.so\",Open,Save,extra\r\nShort=a,b\r\n"
                   "[Other]\r\nKey=1\r\n"));

  // An affix file and its word list, split at the NUL (see Dictionary.cpp).
  Save("Dictionary", "utf8.dic",
       std::string("SET UTF-8\nTRY оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё\nREP 1\nREP о а\nSFX S Y 1\nSFX S а и а\n"
                   "PFX P Y 1\nPFX P 0 пере .\n") +
           std::string(1, '\0') + "3\nкошка/S\nсобака/SP\nдом\n");
  // Affix text in code page 1251, then a two-word list after the NUL.
  Save("Dictionary", "cp1251.dic",
       std::string("SET microsoft-cp1251\nTRY \xEE\xE5\xE0\nKEY \xE9\xF6\xF3|\xF4\xFB\xE2\n") + std::string(1, '\0') +
           "2\n\xEC\xE8\xF0\n\xE4\xEE\xEC\n");
  // No NUL, so only affix text and no word list.
  Save("Dictionary", "latin1.dic", std::string("TRY aeiou\nSFX S Y 1\nSFX S 0 s .\n"));

  RtfSeeds();
  PackageSeeds();
  return 0;
}
