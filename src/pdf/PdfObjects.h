#pragma once
// The PDF object model: everything a file holds is kept as a tree of values
// (numbers, texts, names, arrays, dictionaries, streams) before it is written.
//
// Ownership: a container owns its direct children. An indirect object (one
// registered in the cross-reference, TPdfXref) is owned by its entry there;
// a container that receives an indirect object stores a TPdfVirtualObject
// placeholder holding its number, which the container owns, and the
// reference "n 0 R" is written in its place.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfStreams.h"
#include "pdf/PdfTypes.h"
#include "pdf/PdfWrite.h"

namespace tabrix {

enum class TPdfObjectType : std::uint8_t { otDirectObject, otIndirectObject, otVirtualObject };

class TPdfObject;

// Registry of indirect objects; TPdfXref is the only implementation.
class TPdfObjectMgr {
 public:
  virtual ~TPdfObjectMgr() = default;
  // Gives `object` (a direct object) the next number and takes ownership of it.
  virtual void AddObject(TPdfObject* object) = 0;
  // The object of that number; nil when there is none.
  virtual TPdfObject* GetObject(int objectId) const = 0;
};

class TPdfObject {
 public:
  TPdfObject() = default;
  virtual ~TPdfObject() = default;
  TPdfObject(const TPdfObject&) = delete;
  TPdfObject& operator=(const TPdfObject&) = delete;

  // The object's own syntax. The base records the object's number as the one
  // being written (the security handler keys on it).
  virtual void WriteBareValue(TPdfWrite& w);
  // True when the syntax starts with a PDF delimiter, so no space is needed
  // in front of it.
  virtual bool StartsWithDelimiter() const { return false; }

  // A reference for indirect and virtual objects, the bare value otherwise.
  void WriteTo(TPdfWrite& w);
  // "n g obj\n", the bare value, "\nendobj\n"; raises EPdfInvalidOperation
  // "WriteValueTo" for an object that is not indirect.
  void WriteValueTo(TPdfWrite& w);

  int ObjectNumber() const { return FObjectNumber; }
  // 1 or more makes the object indirect, anything else direct.
  void SetObjectNumber(int value);
  int GenerationNumber() const { return FGenerationNumber; }
  TPdfObjectType ObjectType() const { return FObjectType; }
  bool SaveAtTheEnd() const { return FSaveAtTheEnd; }
  void SetSaveAtTheEnd(bool value) { FSaveAtTheEnd = value; }
  void ForceSaveNow() { FSaveAtTheEnd = false; }

 protected:
  TPdfObjectType FObjectType = TPdfObjectType::otDirectObject;
  int FObjectNumber = -1;
  int FGenerationNumber = 0;
  bool FSaveAtTheEnd = false;
};

class TPdfVirtualObject final : public TPdfObject {
 public:
  explicit TPdfVirtualObject(int objectId);
};

class TPdfNull final : public TPdfObject {
 public:
  void WriteBareValue(TPdfWrite& w) override;
};

class TPdfBoolean final : public TPdfObject {
 public:
  explicit TPdfBoolean(bool value) : FValue(value) {}
  void WriteBareValue(TPdfWrite& w) override;
  bool Value() const { return FValue; }
  void SetValue(bool value) { FValue = value; }

 private:
  bool FValue;
};

class TPdfNumber final : public TPdfObject {
 public:
  explicit TPdfNumber(int value) : FValue(value) {}
  void WriteBareValue(TPdfWrite& w) override;
  int Value() const { return FValue; }
  void SetValue(int value) { FValue = value; }

 private:
  int FValue;
};

class TPdfReal final : public TPdfObject {
 public:
  explicit TPdfReal(double value) : FValue(value) {}
  void WriteBareValue(TPdfWrite& w) override;
  double Value() const { return FValue; }
  void SetValue(double value) { FValue = value; }

 private:
  double FValue;
};

// Writes `bytes` as a literal string, encrypted with the key of the object
// being written when the document encrypts.
void WriteLiteralString(TPdfWrite& w, std::string_view bytes);

// 8-bit text in the document's code page, written as a literal string.
class TPdfText : public TPdfObject {
 public:
  explicit TPdfText(AnsiString value) : FValue(std::move(value)) {}
  void WriteBareValue(TPdfWrite& w) override;
  bool StartsWithDelimiter() const override { return true; }
  const AnsiString& Value() const { return FValue; }
  void SetValue(AnsiString value) { FValue = std::move(value); }

 protected:
  AnsiString FValue;
};

// UTF-8 text: a literal WinAnsi string when every character has a WinAnsi
// byte, else "<FEFF" and UTF-16BE hexadecimal digits.
class TPdfTextUTF8 : public TPdfObject {
 public:
  explicit TPdfTextUTF8(std::string utf8) : FValue(std::move(utf8)) {}
  void WriteBareValue(TPdfWrite& w) override;
  bool StartsWithDelimiter() const override { return true; }
  const std::string& Value() const { return FValue; }
  void SetValue(std::string utf8) { FValue = std::move(utf8); }

 protected:
  std::string FValue;
};

// A UTF-16 text string (information entries, titles); kept as UTF-8.
class TPdfTextString final : public TPdfTextUTF8 {
 public:
  explicit TPdfTextString(std::u16string_view value);
  UnicodeString GetValue() const;
  void SetValue(std::u16string_view value);
};

// Text that is PDF syntax already; written unchanged.
class TPdfRawText final : public TPdfText {
 public:
  using TPdfText::TPdfText;
  void WriteBareValue(TPdfWrite& w) override;
  bool StartsWithDelimiter() const override { return false; }
};

// Bytes written as an escaped literal string, never encrypted.
class TPdfClearText final : public TPdfText {
 public:
  TPdfClearText(const void* buffer, std::size_t len) : TPdfText(AnsiString(static_cast<const char*>(buffer), len)) {}
  void WriteBareValue(TPdfWrite& w) override;
};

// A name, held without its slash.
class TPdfName final : public TPdfText {
 public:
  using TPdfText::TPdfText;
  void WriteBareValue(TPdfWrite& w) override;
};

class TPdfArray : public TPdfObject {
 public:
  explicit TPdfArray(TPdfObjectMgr* mgr) : FObjectMgr(mgr) {}
  TPdfArray(TPdfObjectMgr* mgr, std::initializer_list<int> values);
  TPdfArray(TPdfObjectMgr* mgr, const std::uint16_t* words, std::size_t count);
  static std::unique_ptr<TPdfArray> CreateNames(TPdfObjectMgr* mgr, std::initializer_list<std::string_view> names);
  static std::unique_ptr<TPdfArray> CreateReals(TPdfObjectMgr* mgr, std::initializer_list<double> values);

  void WriteBareValue(TPdfWrite& w) override;
  bool StartsWithDelimiter() const override { return true; }

  // Appends a direct item, owned from now on; result its index.
  int AddItem(std::unique_ptr<TPdfObject> item);
  // An indirect (or virtual) item: appends a placeholder of its number. A
  // direct item already in the list: its index, nothing added. Raises
  // EPdfInvalidValue for nil and for a direct item not in the list (direct
  // items are handed over with the owning overload).
  int AddItem(TPdfObject* item);
  void InsertItem(int index, std::unique_ptr<TPdfObject> item);
  void InsertItem(int index, TPdfObject* item);
  // The item; placeholders resolved through the object manager.
  TPdfObject* GetItems(int index) const;
  int ItemCount() const { return static_cast<int>(FArray.size()); }
  TPdfObjectMgr* ObjectMgr() const { return FObjectMgr; }
  const std::vector<std::unique_ptr<TPdfObject>>& List() const { return FArray; }
  // First name item equal to `name`, byte for byte.
  TPdfName* FindName(std::string_view name) const;
  bool RemoveName(std::string_view name);

 private:
  int IndexOf(const TPdfObject* item) const;
  std::unique_ptr<TPdfObject> Placeholder(TPdfObject* item);

  std::vector<std::unique_ptr<TPdfObject>> FArray;
  TPdfObjectMgr* FObjectMgr;
};

struct TPdfDictionaryElement {
  TPdfDictionaryElement(AnsiString key, std::unique_ptr<TPdfObject> value, bool internal);
  const AnsiString& Key() const { return FKey; }

  AnsiString FKey;
  std::unique_ptr<TPdfObject> FValue;
  // Kept for look-ups, never written.
  bool FIsInternal;
};

class TPdfStream;
class TPdfDictionary;

class TPdfDictionary : public TPdfObject {
 public:
  explicit TPdfDictionary(TPdfObjectMgr* mgr) : FObjectMgr(mgr) {}

  void WriteBareValue(TPdfWrite& w) override;
  bool StartsWithDelimiter() const override { return true; }
  // "<<", own elements, those of `secondary` (may be nil), ">>".
  void WriteWithSecondary(TPdfWrite& w, TPdfDictionary* secondary);

  // Sets `key` (an earlier entry of that key is removed first, so a key set
  // again moves to the end). A direct value is owned from now on; nil raises
  // EPdfInvalidValue "TPdfDictionaryElement".
  void AddItem(std::string_view key, std::unique_ptr<TPdfObject> value, bool internal = false);
  // A link to an indirect object: a placeholder of its number is stored.
  // A direct value given this way raises EPdfInvalidValue.
  void AddItem(std::string_view key, TPdfObject* indirectValue, bool internal = false);
  void AddItem(std::string_view key, std::string_view name);  // a name
  void AddItem(std::string_view key, const char* name) { AddItem(key, std::string_view(name)); }
  void AddItem(std::string_view key, int value);  // a number
  void AddItemText(std::string_view key, std::string_view text);
  void AddItemTextUTF8(std::string_view key, std::string_view utf8);
  void AddItemTextString(std::string_view key, std::u16string_view text);
  void RemoveItem(std::string_view key);

  // Value of `key` (case-sensitive); placeholders resolved; nil when absent.
  TPdfObject* ValueByName(std::string_view key) const;
  TPdfNumber* PdfNumberByName(std::string_view key) const;
  TPdfText* PdfTextByName(std::string_view key) const;
  TPdfReal* PdfRealByName(std::string_view key) const;
  TPdfName* PdfNameByName(std::string_view key) const;
  TPdfDictionary* PdfDictionaryByName(std::string_view key) const;
  TPdfArray* PdfArrayByName(std::string_view key) const;
  TPdfBoolean* PdfBooleanByName(std::string_view key) const;
  AnsiString PdfTextValueByName(std::string_view key) const;
  std::string PdfTextUTF8ValueByName(std::string_view key) const;
  UnicodeString PdfTextStringValueByName(std::string_view key) const;

  // Nil outside 0..ItemCount()-1.
  TPdfDictionaryElement* GetItems(int index) const {
    return index >= 0 && index < ItemCount() ? FArray[static_cast<std::size_t>(index)].get() : nullptr;
  }
  int ItemCount() const { return static_cast<int>(FArray.size()); }
  TPdfObjectMgr* ObjectMgr() const { return FObjectMgr; }
  void SetObjectMgr(TPdfObjectMgr* mgr) { FObjectMgr = mgr; }
  // Text of /Type; empty when absent.
  AnsiString TypeOf() const;

 private:
  std::vector<std::unique_ptr<TPdfDictionaryElement>> FArray;
  TPdfObjectMgr* FObjectMgr;
};

// A stream: attributes dictionary, filter, and the data written through its
// own writer. Data of 100 bytes or more is deflated when the filter is
// FlateDecode; shorter data is stored plain. A stream is written once.
class TPdfStream : public TPdfObject {
 public:
  static constexpr std::size_t kMinCompressedSize = 100;

  // Not registered: TPdfDocument::CreateStream registers at once.
  explicit TPdfStream(TPdfDocument* doc);
  ~TPdfStream() override;

  void WriteBareValue(TPdfWrite& w) override;

  TPdfDictionary* Attributes() const { return FAttributes.get(); }
  // Written after the attributes inside the same "<<" ">>"; not owned.
  void SetSecondaryAttributes(TPdfDictionary* d) { FSecondaryAttributes = d; }
  TPdfWrite& Writer() { return *FWriter; }
  // Room for `bytes` of data in all, made now: data of a size known in
  // advance (an image) is then stored without being copied as it grows.
  // Room for large data is taken, where it can be, from the data of a
  // stream sealed before (Seal gives it back).
  void ReserveData(std::size_t bytes);
  // Finishes the data now, in the form writing stores it: deflated when the
  // filter is FlateDecode (data shorter than kMinCompressedSize stays plain
  // and loses the filter), so that only that form stays in memory. Nothing
  // may be written to Writer() afterwards: writing the stream then raises
  // EPdfInvalidOperation. Sealing touches only this stream's data, so
  // different streams may be sealed on different threads at once.
  void Seal();
  bool Sealed() const { return FSealed; }
  // Takes a sealed stream back to the data it had before sealing (inflated
  // again when sealing deflated it) and to the filter it had, so that its
  // data may be rewritten and the stream sealed anew. Nothing to do for a
  // stream not sealed. Raises EPdfInvalidOperation for deflated data that
  // does not inflate. Without `keepData` the data is dropped instead, for a
  // caller that writes it all anew.
  void Unseal(bool keepData = true);
  const AnsiString& Filter() const { return FFilter; }
  void SetFilter(AnsiString filter) { FFilter = std::move(filter); }
  void SetDoNotEncrypt(bool value) { FDoNotEncrypt = value; }
  bool DoNotEncrypt() const { return FDoNotEncrypt; }

 protected:
  std::unique_ptr<TPdfDictionary> FAttributes;
  TPdfDictionary* FSecondaryAttributes = nullptr;
  bool FDoNotEncrypt = false;
  AnsiString FFilter;
  std::unique_ptr<TPdfMemoryStream> FMemory;
  std::unique_ptr<TPdfWrite> FWriter;
  TPdfNumber* FLength = nullptr;
  bool FSealed = false;
  // Sealing left data too short to deflate plain and dropped the filter.
  bool FFilterDropped = false;
  std::size_t FSealedSize = 0;
  // The data's size before sealing deflated it.
  std::size_t FRawSize = 0;
  // Reserved as a large buffer: it goes back to the buffers kept for reuse
  // once deflated.
  bool FPooledData = false;
};

// Base of images, forms and the object stream.
class TPdfXObject : public TPdfStream {
 public:
  using TPdfStream::TPdfStream;
};

class TPdfOptionalContentGroup final : public TPdfDictionary {
 public:
  using TPdfDictionary::TPdfDictionary;
};

// zlib-format deflate (header and checksum trailer) at level 7.
std::string PdfDeflate(std::string_view data);
// The data PdfDeflate made `deflated` of; `expected`, when known, is its
// size (room is made for that first). Raises EPdfInvalidOperation for bytes
// that are not such data.
std::string PdfInflate(std::string_view deflated, std::size_t expected = 0);

}  // namespace tabrix
