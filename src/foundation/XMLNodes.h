#pragma once
// TXMLNodes: the general tree of named nodes. Every node has a name, a text
// content, a floating-point value, a tag, flag bits, an optional block of
// binary data and ordered children; the node itself is a string list whose
// items are its attributes ("name=value").
//
// Ownership: a parent owns its children. A node made with a parent (or put
// under one with InsertNode / SetParent) is freed by that parent when it is
// cleared, reset or destroyed; destroying a child unlinks it from its parent
// first. The owner of a root holds it (std::unique_ptr<TXMLNodes>) and decides
// the lifetime of the whole tree. Freeing, walking, reading and writing never
// recurse, so a tree of any depth can be handled without exhausting the stack.
//
// IXMLNodes offers the same tree to clients with UTF-16 strings (converted
// from and to the system ANSI code page). Every node carries one instance of
// it (Interface()); its reference count is kept but never frees a node.

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/AnsiStrings.h"
#include "foundation/StringListAdapter.h"
#include "platform/base/Interfaces.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/system/StringList.h"
#include "platform/win/com/ComStream.h"

namespace tabrix {

class TStream;
class TMemoryStream;
class TXMLNodes;

// Flag bits of TXMLNodes::Flags.
constexpr std::uint32_t nfWritten = 0x0001;     // already written by the XML writer's marking mode
constexpr std::uint32_t nfEndTag = 0x0004;      // empty node written as start and end tag
constexpr std::uint32_t nfGroup = 0x0008;       // group node (JSON arrays)
constexpr std::uint32_t nfTransient = 0x0080;   // left out of the binary node stream
constexpr std::uint32_t nfNodeData = 0x0200;    // Data holds a nested binary node stream
constexpr std::uint32_t nfBase64Data = 0x0400;  // Data is written as base64 text
// A child put under a parent takes over the parent's bits outside this mask.
constexpr std::uint32_t nfPrivateMask = 0x000F;

// How a node finds its children by name (FindMethod).
constexpr std::int32_t fmFindLinear = 0;     // IndexOf, ignoring case
constexpr std::int32_t fmFindBinary = 1;     // binary search; right only for sorted children
constexpr std::int32_t fmFindLocalName = 2;  // compares the part after the first ":"

constexpr TGUID IID_IXMLNodes = {0x9EE48F38, 0x1A19, 0x40A0, {0xBB, 0x48, 0xBC, 0x6E, 0xB7, 0xAD, 0x38, 0xDC}};

// The tree as an interface with UTF-16 strings. A returned node is the
// child's own interface; a returned IXMLNodes is never owned by the caller.
class IXMLNodes : public IInterface {
 public:
  virtual UnicodeString GetNodeText(const UnicodeString& path, const UnicodeString& paramName) = 0;
  virtual void SetNodeText(const UnicodeString& path, const UnicodeString& paramName, const UnicodeString& value) = 0;
  virtual IXMLNodes* NodeByName(const UnicodeString& path, bool create) = 0;
  virtual IXMLNodes* CreateNode(const UnicodeString& name) = 0;
  virtual std::int32_t GetNodeCount() = 0;
  virtual IXMLNodes* GetNode(std::int32_t index) = 0;
  virtual UnicodeString GetAttribute(const UnicodeString& name) = 0;
  virtual void SetAttribute(const UnicodeString& name, const UnicodeString& value) = 0;
  virtual UnicodeString GetContent() = 0;
  virtual void SetContent(const UnicodeString& value) = 0;
  // An adapter over the node's own attribute list (not owning it).
  virtual TInterfacePtr<IStringList> GetAttributes() = 0;
  virtual TXMLNodes* GetNodeObject(const UnicodeString& path, bool create, std::int32_t index) = 0;
  virtual std::int32_t GetLevel() = 0;
  virtual std::int32_t GetTag() = 0;
  virtual void SetTag(std::int32_t value) = 0;
  virtual TXMLNodes* GetSelf() = 0;
  virtual IXMLNodes* GetParent() = 0;
  // Nothing for nullptr (use TXMLNodes::SetParent to detach).
  virtual void SetParent(IXMLNodes* parent) = 0;
  virtual void Reset() = 0;
  // An adapter over Data (not owning it); without data: nullptr unless
  // `create`, which makes the empty data stream first.
  virtual TInterfacePtr<IStream> GetData(bool create) = 0;
  // Reads the binary node stream from the beginning of `stream`.
  virtual void LoadFromStream(IStream* stream) = 0;
  // Empties `stream` (its position stays) and writes the binary node stream.
  virtual void SaveToStream(IStream* stream) = 0;
  virtual UnicodeString GetName() = 0;
  virtual void SetName(const UnicodeString& value) = 0;
  virtual std::int64_t GetIntVal(const UnicodeString& name) = 0;
  virtual void SetIntVal(const UnicodeString& name, std::int64_t value) = 0;
  virtual bool GetIsGroup() = 0;
  virtual void SetIsGroup(bool value) = 0;
  virtual UnicodeString GetPath(IXMLNodes* fromNode) = 0;
  virtual IXMLNodes* GetRoot() = 0;
  virtual bool GetBoolVal(const UnicodeString& name) = 0;
  virtual void SetBoolVal(const UnicodeString& name, bool value) = 0;
  virtual std::int32_t ShiftLevel(std::int32_t delta) = 0;
  virtual double GetValue() = 0;
  virtual void SetValue(double value) = 0;
  virtual std::int32_t GetAsDate(const UnicodeString& name) = 0;
  virtual void SetAsDate(const UnicodeString& name, std::int32_t value) = 0;
  // Keys separated by ";": "%" makes a key numeric, a leading "-" descending.
  virtual void SortNodes(const UnicodeString& keys) = 0;

 protected:
  ~IXMLNodes() = default;
};

class TXMLNodes : public TStringList {
 public:
  // A root when `parent` is nullptr; otherwise the new node belongs to `parent`.
  explicit TXMLNodes(const AnsiString& name = AnsiString(), TXMLNodes* parent = nullptr);
  // Frees the children, leaves the parent's child list and frees Data.
  ~TXMLNodes() override;

  // Nodes alive in the process.
  static std::int32_t InstanceCount();

  // ---- Structure --------------------------------------------------------

  // A new child of the same class, owned by this node; it copies SortedNodes.
  virtual TXMLNodes* CreateNode(const AnsiString& name);
  // Moves `node` under this node, which owns it from then on (the node takes
  // over this node's flags above nfPrivateMask). Nothing for nullptr, for
  // this node itself or for one of its ancestors, which would make the tree
  // a cycle.
  void InsertNode(TXMLNodes* node);
  // Unlists `node` (not freed; the caller takes it over) and clears its parent.
  void RemoveNode(TXMLNodes* node);
  // Frees child `index`; nothing for a bad index.
  void DeleteNode(int index);
  // Frees every child, first child first, and drops the child list.
  void ClearNodes();
  // ClearNodes and clears the attributes; name, content, value, tag, flags
  // and data stay.
  void Reset();

  TXMLNodes* GetNode(int index) const;
  int NodeCount() const;
  TXMLNodes* LastNode() const;
  int IndexOfNode(const TXMLNodes* node) const;
  // The find method's answer; -1 without children.
  int IndexOfNodeName(const AnsiString& name) const;
  int IndexInParent() const;
  void SetIndexInParent(int index);
  TXMLNodes* Parent() const { return FParent; }
  // Moves the node under `parent`; nullptr detaches it (the caller then owns it).
  void SetParent(TXMLNodes* parent);
  int Level() const;
  TXMLNodes* Root();
  // Starting at the parent, `count` more levels up; nullptr when not that deep.
  TXMLNodes* GetLevelParent(int count) const;
  // Moves the node down under its previous sibling (delta > 0) or up under
  // its grandparent (delta < 0), one level at a time; answers the levels moved.
  std::int32_t ShiftLevel(std::int32_t delta);

  const AnsiString& Name() const { return FName; }
  void SetName(const AnsiString& value);
  bool NameFromList() const { return FNameFromList; }
  const AnsiString& Content() const { return FContent; }
  void SetContent(const AnsiString& value) { FContent = value; }
  double Value() const { return FValue; }
  void SetValue(double value) { FValue = value; }
  std::intptr_t Tag() const { return FTag; }
  void SetTag(std::intptr_t value) { FTag = value; }
  std::uint32_t Flags() const { return FFlags; }
  void SetFlags(std::uint32_t value) { FFlags = value; }
  bool IsGroup() const { return (FFlags & nfGroup) != 0; }

  bool SortedNodes() const { return FFindMethod == fmFindBinary; }
  void SetSortedNodes(bool value);
  std::int32_t FindMethod() const { return FFindMethod; }
  // For this node and every descendant; the child lists keep their order.
  void SetFindMethod(std::int32_t value);
  // Replaces the names of this node and its descendants by their local part.
  void RemoveNameSpace();

  // ---- Paths and lookup (a path names nested children joined by "\") ---

  TXMLNodes* NodeByName(const AnsiString& path, bool createIfNotExists);
  // The names from below `fromNode` (or from the root) down to this node.
  AnsiString GetPath(const TXMLNodes* fromNode) const;
  // The first child named `nameForNewNode` (any name when empty) whose
  // sub-nodes names[i] have the contents values[i], ignoring case; made
  // when absent and `nameForNewNode` is not empty.
  TXMLNodes* NodeByValues(const TStrings* names, const TStrings* values, const AnsiString& nameForNewNode);

  // ---- Content and attributes --------------------------------------------

  AnsiString GetAttribute(const AnsiString& name) const;
  // An empty value deletes the attribute.
  void SetAttribute(const AnsiString& name, const AnsiString& value);
  // Attribute `paramName` (Content when empty) of the node at `path`.
  AnsiString GetNodeText(const AnsiString& path, const AnsiString& paramName);
  // An empty value never creates nodes.
  void SetNodeText(const AnsiString& path, const AnsiString& name, const AnsiString& value);
  // The first non-empty attribute `ident` of this node or an ancestor.
  UnicodeString FindValue(const AnsiString& ident) const;
  std::int32_t FindIntVal(const AnsiString& ident) const;
  // Decimal or "$" hexadecimal; 0 when missing or not a number.
  std::int64_t GetIntVal(const AnsiString& ident) const;
  // 0 deletes the attribute.
  void SetIntVal(const AnsiString& ident, std::int64_t value);
  // True for "1" and "true" (any case).
  bool GetBoolVal(const AnsiString& ident) const;
  // True stores "1"; false deletes the attribute.
  void SetBoolVal(const AnsiString& ident, bool value);
  // A date attribute as a day serial (days from 30 December 1899). The
  // root decides how dates are stored: as "yyyy-mm-dd" text when its child
  // "Params" has the attribute JSON=1, else as the day number.
  std::int32_t GetAsDate(const AnsiString& ident);
  // A serial below 1 deletes a text date; 0 deletes a numeric one.
  void SetAsDate(const AnsiString& ident, std::int32_t value);
  // Content and every descendant's content, in document order, joined by
  // CR LF with empty parts skipped.
  AnsiString GetFullContent() const;

  bool HasData() const;
  // The data stream, made empty on first use.
  TStream* Data();
  // Replaces Data with a copy of the whole of `source`; nullptr or an empty
  // source leaves the node without data.
  void SetData(TStream* source);

  // ---- Streams and copies -------------------------------------------------

  // The binary node stream (see RawNodeStream.h); nothing for nullptr.
  void LoadRawStream(TStream* stream);
  void SaveRawStream(TStream* stream);
  // nullptr: Reset. Otherwise copies through the binary node stream:
  // from `nodes` into this node (getFrom) or from this node into `nodes`.
  void AssignXNodes(IXMLNodes* nodes, bool getFrom);

  // ---- Text forms --------------------------------------------------------

  // Appends the node and its subtree to `text` as XML-like text (see
  // XMLText.cpp for the layout). `inUTF8` is the UTF-8 mode: read, and
  // switched on by an encoding declaration "utf-8" below a parent. `margin`
  // packs the indentation level (bits 0-15) and the layout bits 0x10000
  // (single line), 0x20000 (CR), 0x40000 (LF) and 0x80000 (tab step);
  // `marking` selects mixed content, where each "\x95" of a content places
  // the next child not yet written (nfWritten). Nodes nested deeper than
  // kMaxXmlWriteDepth, nested data trees included, are left out.
  void SaveXMLNodes(AnsiString& text, bool& inUTF8, std::int32_t margin, bool marking);
  // Fills this node from JSON text, from the stream's position to its end or
  // to the "}" or "]" that closes this node's own object or array (the
  // stream is left right behind it). Never fails on malformed text; see
  // JSONNodes.cpp for the mapping. Objects and arrays nested deeper than
  // kMaxJsonDepth end the reading there, as the end of the text would.
  void LoadJSONNodes(TStream* stream);

  IXMLNodes* Interface() { return &FInterface; }
  const IXMLNodes* Interface() const { return &FInterface; }

  // ---- Attributes and their object slots -----------------------------------
  // The binary node stream stores one 64-bit number per attribute. A number
  // read from a file is kept as a number in a slot object the node owns,
  // never taken for an address; any other object is written as 0.

  std::uint64_t AttributeSlotValue(int index) const;
  void SetAttributeSlotValue(int index, std::uint64_t value);
  // Clears the attributes together with their slot numbers.
  void Clear() override;

  // Attribute access by name goes through the string list (Values, SetValue).
  using TStrings::SetValue;

 private:
  class TInterfaceImpl final : public IXMLNodes {
   public:
    explicit TInterfaceImpl(TXMLNodes& owner) : FOwner(owner) {}
    std::int32_t AddRef() override;
    std::int32_t Release() override;
    UnicodeString GetNodeText(const UnicodeString& path, const UnicodeString& paramName) override;
    void SetNodeText(const UnicodeString& path, const UnicodeString& paramName, const UnicodeString& value) override;
    IXMLNodes* NodeByName(const UnicodeString& path, bool create) override;
    IXMLNodes* CreateNode(const UnicodeString& name) override;
    std::int32_t GetNodeCount() override;
    IXMLNodes* GetNode(std::int32_t index) override;
    UnicodeString GetAttribute(const UnicodeString& name) override;
    void SetAttribute(const UnicodeString& name, const UnicodeString& value) override;
    UnicodeString GetContent() override;
    void SetContent(const UnicodeString& value) override;
    TInterfacePtr<IStringList> GetAttributes() override;
    TXMLNodes* GetNodeObject(const UnicodeString& path, bool create, std::int32_t index) override;
    std::int32_t GetLevel() override;
    std::int32_t GetTag() override;
    void SetTag(std::int32_t value) override;
    TXMLNodes* GetSelf() override { return &FOwner; }
    IXMLNodes* GetParent() override;
    void SetParent(IXMLNodes* parent) override;
    void Reset() override;
    TInterfacePtr<IStream> GetData(bool create) override;
    void LoadFromStream(IStream* stream) override;
    void SaveToStream(IStream* stream) override;
    UnicodeString GetName() override;
    void SetName(const UnicodeString& value) override;
    std::int64_t GetIntVal(const UnicodeString& name) override;
    void SetIntVal(const UnicodeString& name, std::int64_t value) override;
    bool GetIsGroup() override;
    void SetIsGroup(bool value) override;
    UnicodeString GetPath(IXMLNodes* fromNode) override;
    IXMLNodes* GetRoot() override;
    bool GetBoolVal(const UnicodeString& name) override;
    void SetBoolVal(const UnicodeString& name, bool value) override;
    std::int32_t ShiftLevel(std::int32_t delta) override;
    double GetValue() override;
    void SetValue(double value) override;
    std::int32_t GetAsDate(const UnicodeString& name) override;
    void SetAsDate(const UnicodeString& name, std::int32_t value) override;
    void SortNodes(const UnicodeString& keys) override;

   private:
    TXMLNodes& FOwner;
  };

  class TSlotValue;

  int FindChild(const AnsiString& name) const;
  // Unhooks the slot objects from the attributes and frees them.
  void ReleaseSlots();
  void AddChildEntry(TXMLNodes* node);
  // Renames this node's entry in its parent's child list.
  void RenameInParent();
  // Takes the children out of this node: their parent links are cleared and
  // the child list is dropped; the caller owns the nodes returned.
  std::vector<TXMLNodes*> DetachAllChildren();
  // True when `node` is this node or one of its ancestors.
  bool IsSelfOrAncestor(const TXMLNodes* node) const;

  bool FNameFromList = false;
  std::intptr_t FTag = 0;
  std::int32_t FFindMethod = fmFindLinear;
  std::uint32_t FFlags = 0;
  AnsiString FContent;
  double FValue = 0;
  std::atomic<std::int32_t> FRefCount{0};
  AnsiString FName;
  std::unique_ptr<TMemoryStream> FData;
  // Entry text = the child's name, entry object = the child (owned by this node).
  std::unique_ptr<TAnsiStrings> FNodes;
  TXMLNodes* FParent = nullptr;
  // Slot numbers by the object standing for them in an attribute.
  std::unordered_map<const TObject*, std::unique_ptr<TSlotValue>> FSlots;
  TInterfaceImpl FInterface{*this};

  friend class TInterfaceImpl;
};

// The local part of a name: the text after its first ":" (all of it when it
// has none).
AnsiString LocalName(const AnsiString& name);

}  // namespace tabrix
