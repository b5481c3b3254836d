/*
 * Turns platform pictures and raw JPEG bytes into image XObject streams. CreateDirect and Create
 * go through FromGraphic, which hands JPEG pictures to FromJpegPicture and bitmaps to FromBitmap;
 * it draws any other graphic on a 24-bit bitmap first. FromBitmap keeps palette bitmaps indexed
 * and sends every other depth through AddRgbRows as 8-bit RGB. CreateJpegDirect finds the geometry
 * with ReadJpegSize and stores the bytes unchanged. FPixelWidth and FPixelHeight hold the pixel
 * size the stream data was written at; Reframe and Refill depend on them and accept only images
 * that IsPlainRgb approves.
 */
#include "pdf/PdfImage.h"

#include <fstream>
#include <iterator>

#include "pdf/PdfDocument.h"
#include "pdf/PdfWrite.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/JpegImage.h"
#include "platform/vcl/system/Streams.h"

namespace tabrix {
namespace {

constexpr std::uint8_t kJpegMarker = 0xFF;
constexpr std::uint8_t kJpegSoi = 0xD8;
// Adobe's CMYK JPEGs store ink amounts inverted.
std::unique_ptr<TPdfArray> InvertedCmykDecode() {
  // One pair per component: each of the four inks maps from 1 down to 0.
  return std::make_unique<TPdfArray>(nullptr, std::initializer_list<int>{1, 0, 1, 0, 1, 0, 1, 0});
}

// Only the low four bits count, so both `b >> 4` and `b` give one digit.
char HexDigit(unsigned v) { return "0123456789ABCDEF"[v & 15]; }

// Red, green and blue of each entry. Entries past the end of the colour
// table are black, as indexes past its end read in a DIB.
std::string PaletteBytes(const std::vector<TRgbQuad>& table, std::size_t entries) {
  std::string bytes;
  bytes.reserve(entries * 3);
  for (std::size_t i = 0; i < entries; ++i) {
    // A value-initialised TRgbQuad has all colour bytes zero.
    const TRgbQuad q = i < table.size() ? table[i] : TRgbQuad{};
    for (Byte b : {q.Red, q.Green, q.Blue}) bytes += static_cast<char>(b);
  }
  return bytes;
}

// The lookup string of an indexed colour space: "<RRGGBB RRGGBB ... >",
// every entry followed by a space. A reader decrypts every string of an
// encrypting document's objects, this one included, so there it is written
// as a string encrypted like the others.
class TPdfPaletteText final : public TPdfObject {
 public:
  explicit TPdfPaletteText(std::string bytes) : FBytes(std::move(bytes)) {}
  void WriteBareValue(TPdfWrite& w) override {
    if (w.Doc() && w.Doc()->Encrypted()) {
      WriteLiteralString(w, FBytes);
      return;
    }
    w.Add('<');
    for (std::size_t i = 0; i < FBytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(FBytes[i]);
      w.Add(HexDigit(b >> 4)).Add(HexDigit(b));
      // A space after every third byte, that is after each RGB entry; two entries give "<FF0000
      // 00FF00 >".
      if (i % 3 == 2) w.Add(' ');
    }
    w.Add('>');
  }

 private:
  AnsiString FBytes;
};

// Any other component count leaves /ColorSpace unset here.
void SetJpegColorSpace(TPdfDictionary* a, int components) {
  switch (components) {
    case 1: a->AddItem("ColorSpace", "DeviceGray"); break;
    case 3: a->AddItem("ColorSpace", "DeviceRGB"); break;
    case 4: a->AddItem("ColorSpace", "DeviceCMYK"); break;
    default: break;
  }
}

}  // namespace

bool ReadJpegSize(std::string_view jpeg, TPdfJpegSize& size) {
  auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(jpeg[i]); };
  // The data must start with the SOI marker, FF D8.
  if (jpeg.size() < 4 || at(0) != kJpegMarker || at(1) != kJpegSoi) return false;
  std::size_t pos = 2;
  while (pos + 1 < jpeg.size()) {
    if (at(pos) != kJpegMarker) return false;
    const std::uint8_t code = at(pos + 1);
    pos += 2;
    if (code == kJpegMarker) {  // fill byte: the second FF starts the marker
      --pos;
      continue;
    }
    // SOF0 to SOF3 (baseline, extended, progressive and lossless frames) all start with the same
    // header layout.
    if (code >= 0xC0 && code <= 0xC3) {
      // Segment length (2), precision (1), height (2), width (2), components (1).
      if (jpeg.size() - pos < 8) return false;
      size.Height = (at(pos + 3) << 8) | at(pos + 4);
      size.Width = (at(pos + 5) << 8) | at(pos + 6);
      // For example, 3 components give 24.
      size.BitsPerPixel = at(pos + 7) * 8;
      return true;
    }
    // TEM, RST0–RST7, SOI and EOI have no length field, so the next marker follows directly.
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD9)) continue;  // no segment
    if (jpeg.size() - pos < 2) return false;
    const std::size_t length = (static_cast<std::size_t>(at(pos)) << 8) | at(pos + 1);
    // The length includes its own two bytes, so a value under 2 is malformed. A segment running
    // past the end of the bytes fails.
    if (length < 2 || jpeg.size() - pos < length) return false;
    pos += length;
  }
  // The bytes ran out before a frame header was found.
  return false;
}

std::unique_ptr<TPdfImage> TPdfImage::CreateDirect(TPdfDocument* doc, TGraphic* graphic) {
  auto image = std::make_unique<TPdfImage>(doc);
  image->FromGraphic(doc, graphic);
  return image;
}

TPdfImage* TPdfImage::Create(TPdfDocument* doc, TGraphic* graphic) {
  // The image is built before `doc` is checked, so a null document is only rejected when the image
  // is registered.
  auto image = CreateDirect(doc, graphic);
  if (!doc) throw EPdfInvalidOperation("GetDoc");
  return doc->Xref()->Add(std::move(image));
}

std::unique_ptr<TPdfImage> TPdfImage::CreateJpegDirect(TPdfDocument* doc, std::string jpeg) {
  auto image = std::make_unique<TPdfImage>(doc);
  TPdfJpegSize size;
  // Unparsable bytes give an image with no attributes and an empty stream.
  if (!ReadJpegSize(jpeg, size)) return image;
  TPdfDictionary* a = image->Attributes();
  a->AddItem("Type", "XObject");
  a->AddItem("Subtype", "Image");
  image->SetFilter("DCTDecode");
  // The platform's reader tells CMYK data written by Adobe programs, whose
  // ink values are stored inverted; a frame it cannot read is taken as is.
  TJpegInfo info;
  // Parsed separately from ReadJpegSize. When the reader fails, `known` is false and no inverting
  // /Decode is added.
  const bool known = ReadJpegInfo(TByteCursor(reinterpret_cast<const Byte*>(jpeg.data()), jpeg.size()), info);
  image->Writer().Add(jpeg);
  image->FPixelWidth = size.Width;
  image->FPixelHeight = size.Height;
  a->AddItem("Width", size.Width);
  a->AddItem("Height", size.Height);
  // BitsPerPixel / 8 gives the component count back.
  SetJpegColorSpace(a, size.BitsPerPixel / 8);
  a->AddItem("BitsPerComponent", 8);
  // The inverting /Decode applies only to four-component data.
  if (size.BitsPerPixel == 32 && known && info.AdobeInverted) a->AddItem("Decode", InvertedCmykDecode());
  return image;
}

std::unique_ptr<TPdfImage> TPdfImage::CreateJpegDirectFromFile(TPdfDocument* doc, const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EFOpenError(("Cannot open file \"" + fileName + "\"").c_str());
  // Reads the whole file into memory.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return CreateJpegDirect(doc, std::move(bytes));
}

void TPdfImage::SetSize(int width, int height, int bitsPerComponent) {
  TPdfDictionary* a = Attributes();
  a->AddItem("Width", width);
  a->AddItem("Height", height);
  a->AddItem("BitsPerComponent", bitsPerComponent);
}

void TPdfImage::FromGraphic(TPdfDocument* doc, TGraphic* graphic) {
  if (!graphic) throw EPdfInvalidValue("TPdfImage");
  FPixelWidth = graphic->Width();
  FPixelHeight = graphic->Height();
  TPdfDictionary* a = Attributes();
  a->AddItem("Type", "XObject");
  a->AddItem("Subtype", "Image");
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(graphic)) {
    FromJpegPicture(doc, jpeg);
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
    FromBitmap(bitmap);
    return;
  }
  // Any other picture is drawn on a white 24-bit bitmap of its size.
  TBitmap drawn;
  // The format is set before and after Assign so that FromBitmap takes the 24-bit path whatever
  // format Assign leaves.
  drawn.SetPixelFormat(pf24bit);
  drawn.Assign(graphic);
  drawn.SetPixelFormat(pf24bit);
  FromBitmap(&drawn);
}

void TPdfImage::FromJpegPicture(TPdfDocument* doc, TJPEGImage* jpeg) {
  SetFilter("DCTDecode");
  // A nonzero ForceJPEGCompression re-encodes the picture at that quality before its data is
  // taken.
  if (doc && doc->ForceJPEGCompression() != 0) {
    jpeg->SetCompressionQuality(doc->ForceJPEGCompression());
    jpeg->Compress();
  }
  const std::vector<Byte>& data = jpeg->Data();
  // The components of the data really stored: a picture encoded from pixels
  // has no header information of its own until it is encoded.
  TJpegInfo info = jpeg->Info();
  // The result is ignored: if the data cannot be parsed, the values from the picture's own Info
  // stay.
  ReadJpegInfo(TByteCursor(data.data(), data.size()), info);
  TPdfDictionary* a = Attributes();
  SetJpegColorSpace(a, info.Components);
  // An unknown component count falls back to DeviceRGB.
  if (info.Components != 1 && info.Components != 3 && info.Components != 4) a->AddItem("ColorSpace", "DeviceRGB");
  // The header's size replaces the graphic's only when both sides are positive.
  if (info.Width > 0 && info.Height > 0) {
    FPixelWidth = info.Width;
    FPixelHeight = info.Height;
  }
  SetSize(FPixelWidth, FPixelHeight, 8);
  if (info.Components == 4 && info.AdobeInverted) Attributes()->AddItem("Decode", InvertedCmykDecode());
  Writer().Add(data.data(), data.size());
}

void TPdfImage::FromBitmap(TBitmap* bitmap) {
  TPdfDictionary* a = Attributes();
  const TPixelFormat format = bitmap->PixelFormat();
  // An empty bitmap gives a 0 x 0 image.
  const int width = bitmap->Empty() ? 0 : bitmap->Width();
  const int height = bitmap->Empty() ? 0 : bitmap->Height();
  FPixelWidth = width;
  FPixelHeight = height;
  TPdfWrite& w = Writer();
  if (format == pf1bit || format == pf4bit || format == pf8bit) {
    const int bits = PixelFormatBits(format);
    const std::vector<TRgbQuad> table = bitmap->ColorTable();
    if (table.empty()) throw EPdfInvalidValue("TPdfImage");
    // The colour table always covers the full range of the depth; 8 bits give 256 entries and a
    // highest index of 255.
    const std::size_t entries = std::size_t{1} << bits;
    auto space = std::make_unique<TPdfArray>(nullptr);
    space->AddItem(std::make_unique<TPdfName>("Indexed"));
    space->AddItem(std::make_unique<TPdfName>("DeviceRGB"));
    space->AddItem(std::make_unique<TPdfNumber>(static_cast<int>(entries - 1)));
    space->AddItem(std::make_unique<TPdfPaletteText>(PaletteBytes(table, entries)));
    a->AddItem("ColorSpace", std::move(space));
    SetSize(width, height, bits);
    // Rows of the scan line hold the indexes packed from the high bit, as
    // PDF reads them; only the bytes of the row's pixels are written.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 7) / 8;
    ReserveData(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) w.Add(bitmap->ScanLine(y), rowBytes);
    return;
  }
  a->AddItem("ColorSpace", "DeviceRGB");
  if (format == pf24bit && bitmap->Transparent()) {
    const TColor key = bitmap->TransparentColor();
    // The red byte of a TColor is its low byte. The mask [r r g g b b] hides exactly that colour,
    // and only 24-bit bitmaps get it.
    const int r = key & 0xFF, g = (key >> 8) & 0xFF, b = (key >> 16) & 0xFF;
    auto mask = std::make_unique<TPdfArray>(nullptr);
    for (int v : {r, r, g, g, b, b}) mask->AddItem(std::make_unique<TPdfNumber>(v));
    a->AddItem("Mask", std::move(mask));
  }
  SetSize(width, height, 8);
  AddRgbRows(bitmap);
}

void TPdfImage::AddRgbRows(TBitmap* bitmap) {
  const TPixelFormat format = bitmap->PixelFormat();
  TBitmap converted;
  TBitmap* source = bitmap;
  // Any other format is first copied into a 24-bit bitmap.
  if (format != pf24bit && format != pf32bit && format != pfDevice) {
    converted.Assign(bitmap);
    converted.SetPixelFormat(pf24bit);
    source = &converted;
  }
  // The size comes from the original bitmap, which the converted copy shares.
  const int width = bitmap->Empty() ? 0 : bitmap->Width();
  const int height = bitmap->Empty() ? 0 : bitmap->Height();
  ReserveData(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  // Any source that does not report pf24bit is read at four bytes per pixel.
  const std::size_t step = source->PixelFormat() == pf24bit ? 3 : 4;
  if (height == 0) return;
  // The rows of a DIB lie equally far apart (upwards in a bottom-up one):
  // the distance is found once rather than each row looked up.
  TPdfWrite& w = Writer();
  const Byte* first = source->ScanLine(0);
  // The step is negative for bottom-up bitmaps; a single row needs no step.
  const std::ptrdiff_t rowStep = height > 1 ? source->ScanLine(1) - first : 0;
  for (int y = 0; y < height; ++y) w.AddRGB(first + y * rowStep, step, width);
}

bool TPdfImage::IsPlainRgb() const {
  const TPdfDictionary* a = Attributes();
  const TPdfName* space = a->PdfNameByName("ColorSpace");
  const TPdfNumber* bits = a->PdfNumberByName("BitsPerComponent");
  // ColorSpace must be the name DeviceRGB (an indexed space is an array, so it fails), with 8
  // bits, no /Mask, numeric /Width and /Height, and no filter or FlateDecode only, which rules out
  // DCTDecode.
  return space && space->Value() == "DeviceRGB" && bits && bits->Value() == 8 && !a->ValueByName("Mask") &&
         a->PdfNumberByName("Width") && a->PdfNumberByName("Height") && (Filter().empty() || Filter() == "FlateDecode");
}

void TPdfImage::Resize(int width, int height) {
  // Callers check IsPlainRgb first, which guarantees that both entries exist.
  Attributes()->PdfNumberByName("Width")->SetValue(width);
  Attributes()->PdfNumberByName("Height")->SetValue(height);
  FPixelWidth = width;
  FPixelHeight = height;
}

void TPdfImage::Reframe(int width, int height) {
  // Growing only; an equal size returns below without touching the data.
  if (!IsPlainRgb() || width < FPixelWidth || height < FPixelHeight) throw EPdfInvalidOperation("Reframe");
  if (width == FPixelWidth && height == FPixelHeight) return;
  // The stream is unsealed and its pending output saved before the raw bytes in FMemory are
  // edited.
  Unseal();
  Writer().Save();
  std::string& data = FMemory->Data();
  const std::size_t oldRow = static_cast<std::size_t>(FPixelWidth) * 3;
  const std::size_t newRow = static_cast<std::size_t>(width) * 3;
  // The data must be exactly 3 × width × height bytes, or the frame cannot be placed.
  if (data.size() != oldRow * static_cast<std::size_t>(FPixelHeight)) throw EPdfInvalidOperation("Reframe");
  // A white background. For example, a 2 x 1 image framed to 3 x 2 gives 18 bytes of FF, and the
  // old 6 bytes are copied to the start of row 0.
  std::string framed(newRow * static_cast<std::size_t>(height), '\xFF');
  for (std::size_t y = 0; y < static_cast<std::size_t>(FPixelHeight); ++y)
    framed.replace(y * newRow, oldRow, data, y * oldRow, oldRow);
  data = std::move(framed);
  Resize(width, height);
}

void TPdfImage::Refill(TBitmap* bitmap) {
  if (!IsPlainRgb() || !bitmap) throw EPdfInvalidOperation("Refill");
  const TPixelFormat format = bitmap->PixelFormat();
  if (format == pf1bit || format == pf4bit || format == pf8bit) throw EPdfInvalidOperation("Refill");
  Unseal(false);
  Writer().Save();
  FMemory->Data().clear();
  AddRgbRows(bitmap);
  // The size is set after the new rows are written, so the attributes and the pixel size match
  // them.
  Resize(bitmap->Empty() ? 0 : bitmap->Width(), bitmap->Empty() ? 0 : bitmap->Height());
}

}  // namespace tabrix
