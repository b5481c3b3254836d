#include "pdf/PdfObjects.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "pdf/PdfDocument.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Streams go out in zlib format (header and checksum trailer), as
// /FlateDecode requires, compressed at level 7.
constexpr int kDeflateLevel = 7;

// Compressors kept for the whole process and lent to whichever thread
// deflates: making one sets up tables far larger than most page streams,
// and the workers that seal a document's streams live only as long as the
// document. A compressor keeps nothing from one stream to the next, so the
// output does not depend on which one a stream gets.
class TCompressorPool {
 public:
  ~TCompressorPool() {
    for (libdeflate_compressor* c : FFree) libdeflate_free_compressor(c);
  }
  libdeflate_compressor* Take() {
    {
      const std::lock_guard<std::mutex> guard(FLock);
      if (!FFree.empty()) {
        libdeflate_compressor* c = FFree.back();
        FFree.pop_back();
        return c;
      }
    }
    return libdeflate_alloc_compressor(kDeflateLevel);
  }
  void Give(libdeflate_compressor* c) noexcept {
    try {
      const std::lock_guard<std::mutex> guard(FLock);
      FFree.push_back(c);
    } catch (...) {
      libdeflate_free_compressor(c);
    }
  }

 private:
  std::mutex FLock;
  std::vector<libdeflate_compressor*> FFree;
};

// One compressor lent by the pool for the life of the loan.
class TCompressorLoan {
 public:
  TCompressorLoan() : FHandle(Pool().Take()) {}
  ~TCompressorLoan() {
    if (FHandle) Pool().Give(FHandle);
  }
  TCompressorLoan(const TCompressorLoan&) = delete;
  TCompressorLoan& operator=(const TCompressorLoan&) = delete;
  libdeflate_compressor* Handle() const { return FHandle; }

 private:
  static TCompressorPool& Pool() {
    static TCompressorPool pool;
    return pool;
  }
  libdeflate_compressor* FHandle;
};

// Text strings are read as PDFDocEncoding, which agrees with code page 1252
// only in ASCII (0x80-0x9F differ, e.g. the euro sign and the dashes), so
// only pure ASCII text goes out as a literal string.
bool IsAscii(std::u16string_view text) {
  for (char16_t c : text)
    if (c >= 0x80) return false;
  return true;
}

// The security handler of the document being written; nil when it does not
// encrypt.
TPdfEncryption* EncryptionOf(const TPdfWrite& w) { return w.Doc() ? w.Doc()->Encryption() : nullptr; }

}  // namespace

void WriteLiteralString(TPdfWrite& w, std::string_view bytes) {
  w.Add('(');
  if (TPdfEncryption* encryption = EncryptionOf(w)) {
    std::string encrypted(bytes.size(), '\0');
    encryption->EncodeBuffer(bytes.data(), encrypted.data(), bytes.size());
    w.AddEscape(encrypted);
  } else {
    w.AddEscapeContent(bytes);
  }
  w.Add(')');
}

namespace {

void WriteUnicodeHexString(TPdfWrite& w, std::u16string_view text) {
  TPdfEncryption* encryption = EncryptionOf(w);
  if (!encryption) {
    w.Add("<FEFF");
    w.AddUnicodeHex(text);
    w.Add('>');
    return;
  }
  // A reader decrypts the string's bytes as one message, byte-order mark
  // included.
  std::string bytes = "\xFE\xFF";
  bytes.reserve(2 + 2 * text.size());
  for (char16_t c : text) {
    bytes += static_cast<char>(c >> 8);
    bytes += static_cast<char>(c & 0xFF);
  }
  encryption->EncodeBuffer(bytes.data(), bytes.data(), bytes.size());
  w.Add('<').AddHex(bytes).Add('>');
}

// The raw data of large streams (page images), given back once they are
// deflated and taken by the next: a page-sized buffer allocated anew for
// every page lands, between the allocations of a layout going on, on fresh
// memory that the system maps and clears page by page, which costs more
// than packing the pixels into it. A few buffers are kept at most.
class TRawDataPool {
 public:
  static constexpr std::size_t kMinSize = std::size_t{1} << 20;

  // An empty buffer holding `bytes` without growing; empty when none is kept.
  std::string Take(std::size_t bytes) {
    const std::lock_guard<std::mutex> guard(FLock);
    for (auto it = FFree.begin(); it != FFree.end(); ++it) {
      if (it->capacity() < bytes) continue;
      std::string taken = std::move(*it);
      FFree.erase(it);
      return taken;
    }
    return {};
  }
  void Give(std::string&& data) noexcept {
    if (data.capacity() < kMinSize) return;
    try {
      const std::lock_guard<std::mutex> guard(FLock);
      if (FFree.size() >= kMaxKept) return;
      data.clear();
      FFree.push_back(std::move(data));
    } catch (...) {
    }
  }

 private:
  static constexpr std::size_t kMaxKept = 4;
  std::mutex FLock;
  std::vector<std::string> FFree;
};

TRawDataPool& RawDataPool() {
  static TRawDataPool pool;
  return pool;
}

}  // namespace

std::string PdfDeflate(std::string_view data) {
  const TCompressorLoan compressor;
  if (!compressor.Handle()) throw EOutOfMemory("Deflate");
  // The bound is a little more than the input, while the output of a page
  // image is a small part of it: the buffer is left uninitialised, so that
  // only the bytes written are touched, and the output is copied out.
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.Handle(), data.size());
  const std::unique_ptr<char[]> buffer(new char[bound]);
  const std::size_t produced =
      libdeflate_zlib_compress(compressor.Handle(), data.data(), data.size(), buffer.get(), bound);
  // A buffer of the bound always holds the output.
  if (produced == 0) throw EOutOfMemory("Deflate");
  return std::string(buffer.get(), produced);
}

std::string PdfInflate(std::string_view deflated, std::size_t expected) {
  const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (!decompressor) throw EOutOfMemory("Inflate");
  // The room starts at the size expected (or a guess) and is doubled until
  // it holds the data.
  std::string data(expected ? expected : std::max<std::size_t>(deflated.size() * 4, 4096), '\0');
  for (;;) {
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(decompressor.get(), deflated.data(), deflated.size(),
                                                                data.data(), data.size(), &produced);
    if (result == LIBDEFLATE_SUCCESS) {
      data.resize(produced);
      return data;
    }
    if (result != LIBDEFLATE_INSUFFICIENT_SPACE) throw EPdfInvalidOperation("Inflate");
    data.resize(data.size() * 2);
  }
}

// ---- TPdfObject ----

void TPdfObject::WriteBareValue(TPdfWrite& w) {
  if (FObjectNumber > 0 && w.Doc()) w.Doc()->SetCurrentObject(FObjectNumber, FGenerationNumber);
}

void TPdfObject::SetObjectNumber(int value) {
  FObjectNumber = value;
  FObjectType = value > 0 ? TPdfObjectType::otIndirectObject : TPdfObjectType::otDirectObject;
}

void TPdfObject::WriteTo(TPdfWrite& w) {
  if (FObjectType == TPdfObjectType::otDirectObject) {
    WriteBareValue(w);
    return;
  }
  w.AddWithSpace(FObjectNumber).AddWithSpace(FGenerationNumber).Add('R');
}

void TPdfObject::WriteValueTo(TPdfWrite& w) {
  if (FObjectType != TPdfObjectType::otIndirectObject) throw EPdfInvalidOperation("WriteValueTo");
  w.AddWithSpace(FObjectNumber).AddWithSpace(FGenerationNumber).Add("obj\n");
  WriteBareValue(w);
  w.Add("\nendobj\n");
}

TPdfVirtualObject::TPdfVirtualObject(int objectId) {
  FObjectNumber = objectId;
  FObjectType = TPdfObjectType::otVirtualObject;
}

void TPdfNull::WriteBareValue(TPdfWrite& w) { w.Add("null"); }
void TPdfBoolean::WriteBareValue(TPdfWrite& w) { w.Add(FValue ? "true" : "false"); }
void TPdfNumber::WriteBareValue(TPdfWrite& w) { w.Add(FValue); }
void TPdfReal::WriteBareValue(TPdfWrite& w) { w.Add(FValue); }

void TPdfText::WriteBareValue(TPdfWrite& w) {
  if (TextHasLeadByte(FValue)) {
    WriteUnicodeHexString(w, AnsiToUnicode(FValue, w.CodePage()));
    return;
  }
  WriteLiteralString(w, FValue);
}

void TPdfTextUTF8::WriteBareValue(TPdfWrite& w) {
  const UnicodeString wide = Utf8ToUtf16(FValue);
  if (IsAscii(wide)) {
    WriteLiteralString(w, UnicodeToAnsi(wide, 1252));
  } else {
    WriteUnicodeHexString(w, wide);
  }
}

TPdfTextString::TPdfTextString(std::u16string_view value) : TPdfTextUTF8(Utf16ToUtf8(value)) {}
UnicodeString TPdfTextString::GetValue() const { return Utf8ToUtf16(FValue); }
void TPdfTextString::SetValue(std::u16string_view value) { FValue = Utf16ToUtf8(value); }

void TPdfRawText::WriteBareValue(TPdfWrite& w) { w.Add(FValue); }
void TPdfClearText::WriteBareValue(TPdfWrite& w) { w.Add('(').AddEscape(FValue).Add(')'); }
void TPdfName::WriteBareValue(TPdfWrite& w) { w.Add('/').AddEscapeName(FValue); }

// ---- TPdfArray ----

TPdfArray::TPdfArray(TPdfObjectMgr* mgr, std::initializer_list<int> values) : FObjectMgr(mgr) {
  for (int v : values) FArray.push_back(std::make_unique<TPdfNumber>(v));
}

TPdfArray::TPdfArray(TPdfObjectMgr* mgr, const std::uint16_t* words, std::size_t count) : FObjectMgr(mgr) {
  for (std::size_t i = 0; i < count; ++i) FArray.push_back(std::make_unique<TPdfNumber>(words[i]));
}

std::unique_ptr<TPdfArray> TPdfArray::CreateNames(TPdfObjectMgr* mgr, std::initializer_list<std::string_view> names) {
  auto a = std::make_unique<TPdfArray>(mgr);
  for (auto n : names) a->FArray.push_back(std::make_unique<TPdfName>(AnsiString(n)));
  return a;
}

std::unique_ptr<TPdfArray> TPdfArray::CreateReals(TPdfObjectMgr* mgr, std::initializer_list<double> values) {
  auto a = std::make_unique<TPdfArray>(mgr);
  for (double v : values) a->FArray.push_back(std::make_unique<TPdfReal>(v));
  return a;
}

void TPdfArray::WriteBareValue(TPdfWrite& w) {
  TPdfObject::WriteBareValue(w);
  w.Add('[');
  for (std::size_t i = 0; i < FArray.size(); ++i) {
    TPdfObject* item = FArray[i].get();
    if (i > 0 && !item->StartsWithDelimiter()) w.Add(' ');
    item->WriteTo(w);
  }
  w.Add(']');
}

int TPdfArray::IndexOf(const TPdfObject* item) const {
  for (std::size_t i = 0; i < FArray.size(); ++i)
    if (FArray[i].get() == item) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<TPdfObject> TPdfArray::Placeholder(TPdfObject* item) {
  return std::make_unique<TPdfVirtualObject>(item->ObjectNumber());
}

int TPdfArray::AddItem(std::unique_ptr<TPdfObject> item) {
  if (!item) throw EPdfInvalidValue("TPdfArray.AddItem");
  if (item->ObjectType() != TPdfObjectType::otDirectObject) {
    // Owned elsewhere: never free it through this pointer.
    TPdfObject* link = item.release();
    return AddItem(link);
  }
  FArray.push_back(std::move(item));
  return static_cast<int>(FArray.size()) - 1;
}

int TPdfArray::AddItem(TPdfObject* item) {
  if (!item) throw EPdfInvalidValue("TPdfArray.AddItem");
  const int existing = IndexOf(item);
  if (existing >= 0) return existing;
  if (item->ObjectType() == TPdfObjectType::otDirectObject) throw EPdfInvalidValue("TPdfArray.AddItem");
  FArray.push_back(Placeholder(item));
  return static_cast<int>(FArray.size()) - 1;
}

void TPdfArray::InsertItem(int index, std::unique_ptr<TPdfObject> item) {
  if (!item) throw EPdfInvalidValue("TPdfArray.InsertItem");
  if (item->ObjectType() != TPdfObjectType::otDirectObject) {
    InsertItem(index, item.release());
    return;
  }
  index = std::clamp(index, 0, ItemCount());
  FArray.insert(FArray.begin() + index, std::move(item));
}

void TPdfArray::InsertItem(int index, TPdfObject* item) {
  if (!item) throw EPdfInvalidValue("TPdfArray.InsertItem");
  if (IndexOf(item) >= 0) return;
  if (item->ObjectType() == TPdfObjectType::otDirectObject) throw EPdfInvalidValue("TPdfArray.InsertItem");
  index = std::clamp(index, 0, ItemCount());
  FArray.insert(FArray.begin() + index, Placeholder(item));
}

TPdfObject* TPdfArray::GetItems(int index) const {
  if (index < 0 || index >= ItemCount()) return nullptr;
  TPdfObject* item = FArray[static_cast<std::size_t>(index)].get();
  if (item->ObjectType() == TPdfObjectType::otVirtualObject)
    return FObjectMgr ? FObjectMgr->GetObject(item->ObjectNumber()) : nullptr;
  return item;
}

TPdfName* TPdfArray::FindName(std::string_view name) const {
  for (const auto& item : FArray)
    if (auto* n = dynamic_cast<TPdfName*>(item.get()); n && n->Value() == name) return n;
  return nullptr;
}

bool TPdfArray::RemoveName(std::string_view name) {
  TPdfName* n = FindName(name);
  if (!n) return false;
  FArray.erase(FArray.begin() + IndexOf(n));
  return true;
}

// ---- TPdfDictionary ----

TPdfDictionaryElement::TPdfDictionaryElement(AnsiString key, std::unique_ptr<TPdfObject> value, bool internal)
    : FKey(std::move(key)), FValue(std::move(value)), FIsInternal(internal) {
  if (!FValue) throw EPdfInvalidValue("TPdfDictionaryElement");
}

void TPdfDictionary::WriteBareValue(TPdfWrite& w) { WriteWithSecondary(w, nullptr); }

void TPdfDictionary::WriteWithSecondary(TPdfWrite& w, TPdfDictionary* secondary) {
  TPdfObject::WriteBareValue(w);
  w.Add("<<");
  auto writeElements = [&w](const TPdfDictionary& d) {
    for (const auto& e : d.FArray) {
      if (e->FIsInternal) continue;
      w.Add('/').AddEscapeName(e->FKey);
      if (!e->FValue->StartsWithDelimiter()) w.Add(' ');
      e->FValue->WriteTo(w);
    }
  };
  writeElements(*this);
  if (secondary) writeElements(*secondary);
  w.Add(">>");
}

void TPdfDictionary::AddItem(std::string_view key, std::unique_ptr<TPdfObject> value, bool internal) {
  if (!value) throw EPdfInvalidValue("TPdfDictionaryElement");
  if (value->ObjectType() != TPdfObjectType::otDirectObject) {
    AddItem(key, value.release(), internal);
    return;
  }
  RemoveItem(key);
  FArray.push_back(std::make_unique<TPdfDictionaryElement>(AnsiString(key), std::move(value), internal));
}

void TPdfDictionary::AddItem(std::string_view key, TPdfObject* indirectValue, bool internal) {
  if (!indirectValue) throw EPdfInvalidValue("TPdfDictionaryElement");
  if (indirectValue->ObjectType() == TPdfObjectType::otDirectObject) throw EPdfInvalidValue("TPdfDictionaryElement");
  RemoveItem(key);
  FArray.push_back(std::make_unique<TPdfDictionaryElement>(
      AnsiString(key), std::make_unique<TPdfVirtualObject>(indirectValue->ObjectNumber()), internal));
}

void TPdfDictionary::AddItem(std::string_view key, std::string_view name) {
  AddItem(key, std::make_unique<TPdfName>(AnsiString(name)));
}

void TPdfDictionary::AddItem(std::string_view key, int value) { AddItem(key, std::make_unique<TPdfNumber>(value)); }

void TPdfDictionary::AddItemText(std::string_view key, std::string_view text) {
  AddItem(key, std::make_unique<TPdfText>(AnsiString(text)));
}

void TPdfDictionary::AddItemTextUTF8(std::string_view key, std::string_view utf8) {
  AddItem(key, std::make_unique<TPdfTextUTF8>(std::string(utf8)));
}

void TPdfDictionary::AddItemTextString(std::string_view key, std::u16string_view text) {
  AddItem(key, std::make_unique<TPdfTextString>(text));
}

void TPdfDictionary::RemoveItem(std::string_view key) {
  for (auto it = FArray.begin(); it != FArray.end(); ++it) {
    if ((*it)->FKey == key) {
      FArray.erase(it);
      return;
    }
  }
}

TPdfObject* TPdfDictionary::ValueByName(std::string_view key) const {
  for (const auto& e : FArray) {
    if (e->FKey != key) continue;
    TPdfObject* v = e->FValue.get();
    if (v->ObjectType() == TPdfObjectType::otVirtualObject)
      return FObjectMgr ? FObjectMgr->GetObject(v->ObjectNumber()) : nullptr;
    return v;
  }
  return nullptr;
}

TPdfNumber* TPdfDictionary::PdfNumberByName(std::string_view key) const {
  return dynamic_cast<TPdfNumber*>(ValueByName(key));
}
TPdfText* TPdfDictionary::PdfTextByName(std::string_view key) const {
  return dynamic_cast<TPdfText*>(ValueByName(key));
}
TPdfReal* TPdfDictionary::PdfRealByName(std::string_view key) const {
  return dynamic_cast<TPdfReal*>(ValueByName(key));
}
TPdfName* TPdfDictionary::PdfNameByName(std::string_view key) const {
  return dynamic_cast<TPdfName*>(ValueByName(key));
}
TPdfDictionary* TPdfDictionary::PdfDictionaryByName(std::string_view key) const {
  return dynamic_cast<TPdfDictionary*>(ValueByName(key));
}
TPdfArray* TPdfDictionary::PdfArrayByName(std::string_view key) const {
  return dynamic_cast<TPdfArray*>(ValueByName(key));
}
TPdfBoolean* TPdfDictionary::PdfBooleanByName(std::string_view key) const {
  return dynamic_cast<TPdfBoolean*>(ValueByName(key));
}

AnsiString TPdfDictionary::PdfTextValueByName(std::string_view key) const {
  auto* t = PdfTextByName(key);
  return t ? t->Value() : AnsiString();
}

std::string TPdfDictionary::PdfTextUTF8ValueByName(std::string_view key) const {
  auto* t = dynamic_cast<TPdfTextUTF8*>(ValueByName(key));
  return t ? t->Value() : std::string();
}

UnicodeString TPdfDictionary::PdfTextStringValueByName(std::string_view key) const {
  return Utf8ToUtf16(PdfTextUTF8ValueByName(key));
}

AnsiString TPdfDictionary::TypeOf() const {
  auto* n = PdfNameByName("Type");
  return n ? n->Value() : AnsiString();
}

// ---- TPdfStream ----

TPdfStream::TPdfStream(TPdfDocument* doc)
    : FAttributes(std::make_unique<TPdfDictionary>(nullptr)), FMemory(std::make_unique<TPdfMemoryStream>()) {
  auto length = std::make_unique<TPdfNumber>(0);
  FLength = length.get();
  FAttributes->AddItem("Length", std::move(length));
  if (doc && doc->CompressionMethod() == TPdfCompressionMethod::cmFlateDecode) FFilter = "FlateDecode";
  FWriter = std::make_unique<TPdfWrite>(FMemory.get(), PdfCodePage(doc), doc);
}

TPdfStream::~TPdfStream() = default;

void TPdfStream::ReserveData(std::size_t bytes) {
  std::string& data = FMemory->Data();
  if (bytes < TRawDataPool::kMinSize) {
    data.reserve(bytes);
    return;
  }
  // Only such streams give their buffer back once deflated: one of them
  // will take it.
  FPooledData = true;
  if (data.empty() && data.capacity() < bytes) {
    std::string kept = RawDataPool().Take(bytes);
    if (kept.capacity() >= bytes) data = std::move(kept);
  }
  data.reserve(bytes);
}

void TPdfStream::Seal() {
  if (FSealed) return;
  FWriter->Save();
  std::string& data = FMemory->Data();
  if (FFilter == "FlateDecode") {
    if (data.size() >= kMinCompressedSize) {
      std::string compressed = PdfDeflate(data);
      // The deflate buffer is sized for the worst case; a page image would
      // otherwise keep nearly its raw size reserved.
      compressed.shrink_to_fit();
      FRawSize = data.size();
      std::string raw = std::exchange(data, std::move(compressed));
      if (FPooledData) RawDataPool().Give(std::move(raw));
    } else {
      FFilter.clear();
      FFilterDropped = true;
    }
  }
  FSealedSize = data.size();
  FSealed = true;
}

void TPdfStream::Unseal(bool keepData) {
  if (!FSealed) return;
  std::string& data = FMemory->Data();
  if (FFilterDropped) {
    FFilter = "FlateDecode";
    FFilterDropped = false;
  } else if (FFilter == "FlateDecode") {
    if (keepData)
      data = PdfInflate(data, FRawSize);
    else
      data.clear();
  }
  FSealedSize = 0;
  FSealed = false;
}

void TPdfStream::WriteBareValue(TPdfWrite& w) {
  TPdfObject::WriteBareValue(w);
  FWriter->Save();
  if (FSealed && FMemory->Data().size() != FSealedSize) throw EPdfInvalidOperation("TPdfStream: data after Seal");
  Seal();
  const std::string* data = &FMemory->Data();
  // /Length may have been replaced by a caller; keep the entry we own current.
  if (FAttributes->ValueByName("Length") != FLength) {
    auto length = std::make_unique<TPdfNumber>(0);
    FLength = length.get();
    FAttributes->AddItem("Length", std::move(length));
  }
  FLength->SetValue(static_cast<int>(std::min<std::size_t>(data->size(), 0x7FFFFFFF)));
  if (!FFilter.empty()) FAttributes->AddItem("Filter", std::string_view(FFilter));
  FAttributes->WriteWithSecondary(w, FSecondaryAttributes);
  TPdfEncryption* encryption = FDoNotEncrypt ? nullptr : EncryptionOf(w);
  if (encryption && !data->empty()) {
    std::string& bytes = FMemory->Data();
    encryption->EncodeBuffer(bytes.data(), bytes.data(), bytes.size());
  }
  w.Add("\nstream\n");
  w.Add(data->data(), data->size());
  w.Add("\nendstream");
  FMemory->Clear();
  FSealed = false;
}

}  // namespace tabrix
