/*
 * Implements a tree of named nodes in which each node is itself a string list of name=value
 * attributes and also holds ANSI text content, an optional memory stream and a list of children.
 * The child list is a TAnsiStrings keyed by child name whose objects are the child nodes; a parent
 * owns its children and frees them with itself. InsertNode and RemoveNode always update the
 * child's FParent and the parent's list entry together. Child lookups go through FindChild, which
 * searches according to FFindMethod, and paths separate names with backslashes. TInterfaceImpl
 * exposes the same operations as IXMLNodes, converting UnicodeString arguments to ANSI on the way
 * in and results back on the way out.
 */
#include "foundation/XMLNodes.h"

#include <algorithm>

#include "foundation/AxStream.h"
#include "foundation/DateText.h"
#include "foundation/NumberText.h"
#include "foundation/RawNodeStream.h"
#include "foundation/StringListAdapter.h"
#include "foundation/TextHelpers.h"
#include "platform/vcl/system/StreamAdapter.h"
#include "platform/vcl/system/Streams.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

// Number of live nodes: the constructor adds one, the destructor takes one away, and InstanceCount
// reads it.
std::atomic<std::int32_t> gNodeCount{0};

TXMLNodes* NodeAt(const TAnsiStrings& list, int index) {
  // Only TXMLNodes are ever put into a child list.
  return static_cast<TXMLNodes*>(list.GetObject(index));
}

// Names, content and paths are kept as AnsiString, while the inherited attribute list works on
// UnicodeString, so every attribute access passes through these two conversions.
UnicodeString W(const AnsiString& s) { return AnsiToUnicode(s); }
AnsiString A(const UnicodeString& s) { return UnicodeToAnsi(s); }

}  // namespace

// The number kept for one attribute's object slot.
class TXMLNodes::TSlotValue : public TObject {
 public:
  explicit TSlotValue(std::uint64_t value) : Value(value) {}
  std::uint64_t Value;
};

// Example: "ns:item" gives "item", "a:b:c" gives "b:c", and a name without a colon comes back
// unchanged.
AnsiString LocalName(const AnsiString& name) {
  auto pos = name.find(':');
  return pos == AnsiString::npos ? name : name.substr(pos + 1);
}

// ---- Lifetime -----------------------------------------------------------------

TXMLNodes::TXMLNodes(const AnsiString& name, TXMLNodes* parent) : FName(name) {
  // Inserting into the parent also copies the parent's inheritable flags to the new node.
  ++gNodeCount;
  if (parent) parent->InsertNode(this);
}

// Children are freed first, without recursion; the node then leaves its parent's list so that no
// entry points at freed memory, and the slot objects are unhooked before the base list goes away.
TXMLNodes::~TXMLNodes() {
  ClearNodes();
  if (FParent) FParent->RemoveNode(this);
  FData.reset();
  ReleaseSlots();
  --gNodeCount;
}

std::int32_t TXMLNodes::InstanceCount() { return gNodeCount.load(); }

// The child takes this node's SortedNodes() setting, which switches its own search method and
// child-list sorting.
TXMLNodes* TXMLNodes::CreateNode(const AnsiString& name) {
  auto* node = new TXMLNodes(name, this);
  node->SetSortedNodes(SortedNodes());
  return node;
}

// ---- Structure ------------------------------------------------------------------

bool TXMLNodes::IsSelfOrAncestor(const TXMLNodes* node) const {
  // True when `node` is this node or any ancestor of it; InsertNode uses it to refuse a move that
  // would create a cycle.
  if (node == this) return true;
  // Only a node with children can be an ancestor; new nodes skip the walk.
  if (node->NodeCount() == 0) return false;
  for (const TXMLNodes* p = this; p; p = p->FParent)
    if (p == node) return true;
  return false;
}

void TXMLNodes::InsertNode(TXMLNodes* node) {
  // A null node, or one that would end up inside itself, is ignored without an error.
  if (!node || IsSelfOrAncestor(node)) return;
  if (!FNodes) FNodes = std::make_unique<TAnsiStrings>(SortedNodes(), false);
  // Flags are ORed in and never cleared here, so a node moved to a new parent keeps the
  // inheritable flags of its old one.
  node->FFlags |= FFlags & ~nfPrivateMask;
  // The old entry goes before the new one is added, so a node is listed in at most one parent;
  // reinserting into the same parent moves it to the end, or to its sorted place.
  if (node->FParent) node->FParent->RemoveNode(node);
  node->FParent = this;
  AddChildEntry(node);
}

void TXMLNodes::AddChildEntry(TXMLNodes* node) {
  if (FNodes->Sorted()) {
    int index = 0;
    if (!FNodes->Find(node->FName, index)) {
      FNodes->InsertObject(index, node->FName, node);
      return;
    }
    // A sorted list keeps one entry per name; a second child of the same
    // name still gets an entry of its own, so that it stays reachable and
    // is freed with its parent.
    FNodes->SetSorted(false);
    // Sorting is off only for this insert; the new entry lands at the index of the existing one,
    // so the names stay in order.
    FNodes->InsertObject(index, node->FName, node);
    FNodes->SetSorted(true);
    return;
  }
  // In an unsorted list, names beginning with '?' go to the front, so a "?xml" entry comes before
  // the elements.
  if (!node->FName.empty() && node->FName[0] == '?')
    FNodes->InsertObject(0, node->FName, node);
  else
    FNodes->AddObject(node->FName, node);
}

// The node is only detached, not freed, and from then on belongs to the caller; a node not in the
// list is ignored.
void TXMLNodes::RemoveNode(TXMLNodes* node) {
  if (!node || !FNodes) return;
  int index = FNodes->IndexOfObject(node);
  if (index < 0) return;
  FNodes->Delete(index);
  node->FParent = nullptr;
}

void TXMLNodes::DeleteNode(int index) {
  // Deleting the child is enough: its destructor removes its entry from this list.
  if (TXMLNodes* node = GetNode(index)) delete node;
}

// Hands all children to the caller with their parent links cleared, so that freeing them later
// never touches this node's list; the list itself is dropped.
std::vector<TXMLNodes*> TXMLNodes::DetachAllChildren() {
  std::vector<TXMLNodes*> children;
  if (!FNodes) return children;
  int count = FNodes->Count();
  children.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    TXMLNodes* child = NodeAt(*FNodes, i);
    child->FParent = nullptr;
    children.push_back(child);
  }
  FNodes.reset();
  return children;
}

void TXMLNodes::ClearNodes() {
  // Without recursion: every node is emptied of its children before it is
  // freed, so no destructor walks further down.
  std::vector<TXMLNodes*> children = DetachAllChildren();
  // Reversed so that pop_back takes the first child first: for children A, B, C, node A and all of
  // A's children are freed before B.
  std::vector<TXMLNodes*> pending(children.rbegin(), children.rend());
  while (!pending.empty()) {
    TXMLNodes* node = pending.back();
    pending.pop_back();
    std::vector<TXMLNodes*> grandChildren = node->DetachAllChildren();
    pending.insert(pending.end(), grandChildren.rbegin(), grandChildren.rend());
    delete node;
  }
}

// Empties the children and the attributes; name, content and data stay as they are.
void TXMLNodes::Reset() {
  ClearNodes();
  Clear();
}

TXMLNodes* TXMLNodes::GetNode(int index) const {
  if (!FNodes || index < 0 || index >= FNodes->Count()) return nullptr;
  return NodeAt(*FNodes, index);
}

int TXMLNodes::NodeCount() const { return FNodes ? FNodes->Count() : 0; }

// With no children the index is -1, so the answer is null.
TXMLNodes* TXMLNodes::LastNode() const { return GetNode(NodeCount() - 1); }

int TXMLNodes::IndexOfNode(const TXMLNodes* node) const { return FNodes ? FNodes->IndexOfObject(node) : -1; }

int TXMLNodes::IndexOfNodeName(const AnsiString& name) const { return FNodes ? FindChild(name) : -1; }

// Callers check FNodes first. fmFindLocalName compares each entry's local part with `name` exactly
// as given, ignoring case.
int TXMLNodes::FindChild(const AnsiString& name) const {
  switch (FFindMethod) {
    case fmFindBinary: {
      int index = 0;
      return FNodes->Find(name, index) ? index : -1;
    }
    case fmFindLocalName:
      for (int i = 0; i < FNodes->Count(); ++i)
        if (AnsiSameText(LocalName(FNodes->Get(i)), name)) return i;
      return -1;
    default: return FNodes->IndexOf(name);
  }
}

int TXMLNodes::IndexInParent() const { return FParent ? FParent->IndexOfNode(this) : -1; }

// A sorted list, an out-of-range index or a missing entry leaves the order unchanged, without an
// error.
void TXMLNodes::SetIndexInParent(int index) {
  if (!FParent || !FParent->FNodes) return;
  TAnsiStrings& list = *FParent->FNodes;
  // A sorted list keeps its own order; moving inside it would only drop and
  // re-add the entry.
  if (list.Sorted() || index < 0 || index >= list.Count()) return;
  int current = list.IndexOfObject(this);
  if (current >= 0) list.Move(current, index);
}

// Passing null detaches the node without freeing it; another parent goes through InsertNode, which
// also removes it from the old one.
void TXMLNodes::SetParent(TXMLNodes* parent) {
  if (parent == FParent) return;
  if (!parent) {
    FParent->RemoveNode(this);
    return;
  }
  parent->InsertNode(this);
}

// The root answers 0, its children 1.
int TXMLNodes::Level() const {
  int level = 0;
  for (const TXMLNodes* p = FParent; p; p = p->FParent) ++level;
  return level;
}

TXMLNodes* TXMLNodes::Root() {
  TXMLNodes* node = this;
  while (node->FParent) node = node->FParent;
  return node;
}

// Count 0 answers the parent, 1 the grandparent; null once the walk passes the root.
TXMLNodes* TXMLNodes::GetLevelParent(int count) const {
  TXMLNodes* node = FParent;
  while (node && count > 0) {
    node = node->FParent;
    --count;
  }
  return node;
}

// A positive delta moves the node, one step at a time, to the end of its preceding sibling's
// children; a negative one moves it up into its grandparent. The walk stops at a first child or
// just below the root, and the steps actually made are returned: a node at index 3 whose previous
// sibling has no children moves once and then answers 1.
std::int32_t TXMLNodes::ShiftLevel(std::int32_t delta) {
  std::int32_t moved = 0;
  while (moved < delta) {
    int index = IndexInParent();
    if (index <= 0) break;
    FParent->GetNode(index - 1)->InsertNode(this);
    ++moved;
  }
  while (moved > delta) {
    if (!FParent || !FParent->FParent) break;
    FParent->FParent->InsertNode(this);
    --moved;
  }
  return moved;
}

void TXMLNodes::SetName(const AnsiString& value) {
  FName = value;
  // True only when the first whole string of the attribute list equals the new name, ignoring
  // case.
  FNameFromList = Count() > 0 && AnsiSameText(A(Get(0)), value);
  RenameInParent();
}

// Sorting is switched off so that Put may write at the found index, and the list's setting is
// restored afterwards.
void TXMLNodes::RenameInParent() {
  if (!FParent || !FParent->FNodes) return;
  TAnsiStrings& list = *FParent->FNodes;
  // A node just read or made is its parent's last entry: no search then.
  int last = list.Count() - 1;
  int index = (last >= 0 && list.GetObject(last) == this) ? last : list.IndexOfObject(this);
  if (index < 0) return;
  bool sorted = list.Sorted();
  list.SetSorted(false);
  list.Put(index, FName);
  list.SetSorted(sorted);
}

// Turning sorting off only switches this node to linear search; a child list that is already
// sorted stays sorted.
void TXMLNodes::SetSortedNodes(bool value) {
  if (value) {
    FFindMethod = fmFindBinary;
    if (FNodes) FNodes->SetSorted(true);
  } else {
    FFindMethod = fmFindLinear;
  }
}

// Applies to this node and all of its descendants; values other than binary and local-name become
// linear. The sorting of the lists is not changed.
void TXMLNodes::SetFindMethod(std::int32_t value) {
  std::int32_t method = (value == fmFindBinary || value == fmFindLocalName) ? value : fmFindLinear;
  std::vector<TXMLNodes*> pending{this};
  while (!pending.empty()) {
    TXMLNodes* node = pending.back();
    pending.pop_back();
    node->FFindMethod = method;
    for (int i = 0; i < node->NodeCount(); ++i) pending.push_back(node->GetNode(i));
  }
}

// Strips the prefix from this node and every descendant, updating each parent's entry along the
// way.
void TXMLNodes::RemoveNameSpace() {
  FName = LocalName(FName);
  // Entries are renamed in place: a sorted list is not re-ordered.
  if (FParent && FParent->FNodes) {
    int index = FParent->FNodes->IndexOfObject(this);
    if (index >= 0) FParent->FNodes->Put(index, FName);
  }
  std::vector<TXMLNodes*> pending{this};
  while (!pending.empty()) {
    TXMLNodes* node = pending.back();
    pending.pop_back();
    for (int i = 0; i < node->NodeCount(); ++i) {
      TXMLNodes* child = node->GetNode(i);
      child->FName = LocalName(child->FName);
      node->FNodes->Put(i, child->FName);
      pending.push_back(child);
    }
  }
}

// ---- Paths and lookup ---------------------------------------------------------

TXMLNodes* TXMLNodes::NodeByName(const AnsiString& path, bool createIfNotExists) {
  // Each backslash-separated name is looked up with that level's find method. With
  // createIfNotExists, missing names are created in turn: "a\b" under a node without "a" makes "a"
  // and then "b". A trailing backslash answers the node before it.
  if (path.empty()) return nullptr;
  TXMLNodes* node = this;
  std::string_view rest = path;
  for (;;) {
    auto pos = rest.find('\\');
    AnsiString head(rest.substr(0, pos));
    std::string_view tail = pos == std::string_view::npos ? std::string_view() : rest.substr(pos + 1);
    int index = node->IndexOfNodeName(head);
    TXMLNodes* next = index >= 0 ? node->GetNode(index) : nullptr;
    if (!next && createIfNotExists) next = node->CreateNode(head);
    if (!next || tail.empty()) return next;
    node = next;
    rest = tail;
  }
}

// Names are collected from this node up to, but excluding, fromNode; with null the root's name is
// included.
AnsiString TXMLNodes::GetPath(const TXMLNodes* fromNode) const {
  std::vector<const AnsiString*> names{&FName};
  for (const TXMLNodes* p = FParent; p && p != fromNode; p = p->FParent) names.push_back(&p->FName);
  AnsiString path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it != names.rbegin()) path += '\\';
    path += **it;
  }
  // Removes leading separators, so an unnamed root gives "a\b" rather than "\a\b"; a path made
  // only of separators becomes empty.
  path.erase(0, path.find_first_not_of('\\') == AnsiString::npos ? path.size() : path.find_first_not_of('\\'));
  return path;
}

// Only the first min(names, values) pairs are used. A child matches when, for every pair, its
// sub-node at the key path has content equal to the value, ignoring case. With nameForNewNode set,
// only children of that name are tried and a node is created when none matches.
TXMLNodes* TXMLNodes::NodeByValues(const TStrings* names, const TStrings* values, const AnsiString& nameForNewNode) {
  if (!names || !values) return nullptr;
  int count = std::min(names->Count(), values->Count());
  if (count <= 0) return nullptr;
  std::vector<AnsiString> keys, wanted;
  for (int i = 0; i < count; ++i) {
    keys.push_back(A(names->Get(i)));
    wanted.push_back(A(values->Get(i)));
  }
  for (int c = 0; c < NodeCount(); ++c) {
    TXMLNodes* child = GetNode(c);
    if (!nameForNewNode.empty() && !AnsiSameText(child->FName, nameForNewNode)) continue;
    bool match = true;
    for (int i = 0; i < count && match; ++i) {
      TXMLNodes* sub = child->NodeByName(keys[i], false);
      match = sub && AnsiSameText(sub->FContent, wanted[i]);
    }
    if (match) return child;
  }
  if (nameForNewNode.empty()) return nullptr;
  TXMLNodes* node = CreateNode(nameForNewNode);
  for (int i = 0; i < count; ++i) node->CreateNode(keys[i])->FContent = wanted[i];
  return node;
}

// ---- Content and attributes ---------------------------------------------------

AnsiString TXMLNodes::GetAttribute(const AnsiString& name) const { return A(Values(W(name))); }

void TXMLNodes::SetAttribute(const AnsiString& name, const AnsiString& value) { SetValue(W(name), W(value)); }

// An empty path means this node; an empty paramName answers the content, otherwise that attribute.
// A missing node gives an empty string.
AnsiString TXMLNodes::GetNodeText(const AnsiString& path, const AnsiString& paramName) {
  TXMLNodes* node = path.empty() ? this : NodeByName(path, false);
  if (!node) return AnsiString();
  return paramName.empty() ? node->FContent : node->GetAttribute(paramName);
}

void TXMLNodes::SetNodeText(const AnsiString& path, const AnsiString& name, const AnsiString& value) {
  // The path is created only for a non-empty value, so clearing text on a missing node creates
  // nothing.
  TXMLNodes* node = path.empty() ? this : NodeByName(path, !value.empty());
  if (!node) return;
  if (name.empty())
    node->FContent = value;
  else
    node->SetAttribute(name, value);
}

// The nearest non-empty value wins: an empty value on a closer node does not hide an ancestor's.
UnicodeString TXMLNodes::FindValue(const AnsiString& ident) const {
  UnicodeString name = W(ident);
  for (const TXMLNodes* p = this; p; p = p->FParent) {
    UnicodeString value = p->Values(name);
    if (!value.empty()) return value;
  }
  return UnicodeString();
}

// Text that does not read as a number gives 0.
std::int32_t TXMLNodes::FindIntVal(const AnsiString& ident) const { return StrToIntDef(FindValue(ident), 0); }

std::int64_t TXMLNodes::GetIntVal(const AnsiString& ident) const { return StrToInt64OrZero(Values(W(ident))); }

void TXMLNodes::SetIntVal(const AnsiString& ident, std::int64_t value) {
  // Zero is written as an empty value, which GetIntVal reads back as 0.
  SetValue(W(ident), value == 0 ? UnicodeString() : IntToStr(value));
}

bool TXMLNodes::GetBoolVal(const AnsiString& ident) const {
  UnicodeString value = Values(W(ident));
  // "1" or "true" in any case is true; SetBoolVal writes only "1" or an empty value.
  return value == u"1" || SameText(value, u"true");
}

void TXMLNodes::SetBoolVal(const AnsiString& ident, bool value) {
  SetValue(W(ident), value ? UnicodeString(u"1") : UnicodeString());
}

namespace {

// Dates are kept as text when the root's "Params" child has JSON="1"; otherwise they are integers.
bool UsesTextDates(TXMLNodes& node) {
  TXMLNodes* params = node.Root()->NodeByName("Params", false);
  return params && params->GetAttribute("JSON") == "1";
}

}  // namespace

std::int32_t TXMLNodes::GetAsDate(const AnsiString& ident) {
  if (UsesTextDates(*this)) return TextToDaySerial(GetAttribute(ident));
  // Only the low 32 bits are kept: 4294967295 is read as -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetIntVal(ident)));
}

void TXMLNodes::SetAsDate(const AnsiString& ident, std::int32_t value) {
  if (UsesTextDates(*this))
    SetAttribute(ident, DaySerialToText(value));
  else
    SetIntVal(ident, value);
}

// Pre-order walk: children are pushed in reverse, so a node's content comes before its first
// child's, and that before the second's.
AnsiString TXMLNodes::GetFullContent() const {
  AnsiString result;
  std::vector<const TXMLNodes*> pending{this};
  while (!pending.empty()) {
    const TXMLNodes* node = pending.back();
    pending.pop_back();
    AppendDelimitedA(result, node->FContent, "\r\n");
    for (int i = node->NodeCount() - 1; i >= 0; --i) pending.push_back(node->GetNode(i));
  }
  return result;
}

// True only for a stream that exists and is not empty; Data() creates the stream on first use.
bool TXMLNodes::HasData() const { return FData && FData->Size() != 0; }

TStream* TXMLNodes::Data() {
  if (!FData) FData = std::make_unique<TMemoryStream>();
  return FData.get();
}

// The old stream is replaced only after the copy exists, so the node's own Data() can be passed
// in. A null or empty source leaves the node without data.
void TXMLNodes::SetData(TStream* source) {
  std::unique_ptr<TMemoryStream> copy;
  if (source && source->Size() != 0) {
    copy = std::make_unique<TMemoryStream>();
    copy->CopyFrom(source, 0);
  }
  FData = std::move(copy);
}

// ---- Attribute slots ------------------------------------------------------------

std::uint64_t TXMLNodes::AttributeSlotValue(int index) const {
  if (index < 0 || index >= Count()) return 0;
  auto it = FSlots.find(GetObject(index));
  return it == FSlots.end() ? 0 : it->second->Value;
}

void TXMLNodes::SetAttributeSlotValue(int index, std::uint64_t value) {
  if (index < 0 || index >= Count()) return;
  // A slot object set earlier stays in FSlots until ReleaseSlots.
  if (value == 0) {
    PutObject(index, nullptr);
    return;
  }
  auto slot = std::make_unique<TSlotValue>(value);
  TObject* object = slot.get();
  FSlots.emplace(object, std::move(slot));
  PutObject(index, object);
}

void TXMLNodes::ReleaseSlots() {
  if (FSlots.empty()) return;
  // Unhook first: a list told to own its objects must not free these.
  for (int i = 0; i < Count(); ++i) {
    if (FSlots.count(GetObject(i))) PutObject(i, nullptr);
  }
  // FSlots owns the slot objects, so clearing it frees them.
  FSlots.clear();
}

void TXMLNodes::Clear() {
  // Slots are unhooked before the base Clear removes the strings.
  ReleaseSlots();
  TStringList::Clear();
}

// ---- Streams and copies -----------------------------------------------------------

void TXMLNodes::LoadRawStream(TStream* stream) { ReadRawNodeStream(*this, stream); }

void TXMLNodes::SaveRawStream(TStream* stream) { WriteRawNodeStream(*this, stream); }

// A null `nodes` empties this node. With getFrom the other tree is copied into this one through a
// raw-format memory buffer; otherwise this node is written to the buffer and loaded into `nodes`.
void TXMLNodes::AssignXNodes(IXMLNodes* nodes, bool getFrom) {
  if (!nodes) {
    Reset();
    return;
  }
  TMemoryStream buffer;
  TInterfacePtr<IStream> adapter = TStreamAdapter::Create(&buffer);
  if (getFrom) {
    nodes->SaveToStream(adapter.Get());
    // The buffer is rewound so that reading starts at the data just written.
    buffer.SetPosition(0);
    LoadRawStream(&buffer);
  } else {
    SaveRawStream(&buffer);
    nodes->LoadFromStream(adapter.Get());
  }
}

// ---- IXMLNodes ----------------------------------------------------------------------

namespace {

// One key of SortNodes: an attribute name, compared as a number or as text, ascending or
// descending.
struct TSortKey {
  AnsiString Name;
  bool Numeric = false;
  bool Descending = false;
};

int Sign(std::int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Keys are tried in order and the first one that differs decides; text keys compare attribute
// values with AnsiCompareText, and equal nodes answer 0.
int CompareNodesByKeys(TAnsiStrings* list, int index1, int index2, void* info) {
  const auto& keys = *static_cast<const std::vector<TSortKey>*>(info);
  const TXMLNodes* a = NodeAt(*list, index1);
  const TXMLNodes* b = NodeAt(*list, index2);
  for (const TSortKey& key : keys) {
    int result;
    if (key.Numeric) {
      // Compared as 32-bit numbers, as stored keys always were.
      auto va = static_cast<std::int32_t>(a->GetIntVal(key.Name));
      auto vb = static_cast<std::int32_t>(b->GetIntVal(key.Name));
      result = va < vb ? -1 : (va > vb ? 1 : 0);
    } else {
      UnicodeString name = W(key.Name);
      result = Sign(AnsiCompareText(a->Values(name), b->Values(name)));
    }
    if (result != 0) return key.Descending ? -result : result;
  }
  return 0;
}

}  // namespace

// The count only goes up and down; nothing is freed when it reaches zero.
std::int32_t TXMLNodes::TInterfaceImpl::AddRef() { return ++FOwner.FRefCount; }

// The tree owns its nodes: the count is kept for the clients' sake only.
std::int32_t TXMLNodes::TInterfaceImpl::Release() { return --FOwner.FRefCount; }

UnicodeString TXMLNodes::TInterfaceImpl::GetNodeText(const UnicodeString& path, const UnicodeString& paramName) {
  return W(FOwner.GetNodeText(A(path), A(paramName)));
}

void TXMLNodes::TInterfaceImpl::SetNodeText(const UnicodeString& path, const UnicodeString& paramName,
                                            const UnicodeString& value) {
  FOwner.SetNodeText(A(path), A(paramName), A(value));
}

// Null when the path is missing and create is false.
IXMLNodes* TXMLNodes::TInterfaceImpl::NodeByName(const UnicodeString& path, bool create) {
  TXMLNodes* node = FOwner.NodeByName(A(path), create);
  return node ? node->Interface() : nullptr;
}

IXMLNodes* TXMLNodes::TInterfaceImpl::CreateNode(const UnicodeString& name) {
  return FOwner.CreateNode(A(name))->Interface();
}

std::int32_t TXMLNodes::TInterfaceImpl::GetNodeCount() { return FOwner.NodeCount(); }

IXMLNodes* TXMLNodes::TInterfaceImpl::GetNode(std::int32_t index) {
  TXMLNodes* node = FOwner.GetNode(index);
  return node ? node->Interface() : nullptr;
}

UnicodeString TXMLNodes::TInterfaceImpl::GetAttribute(const UnicodeString& name) {
  return W(FOwner.GetAttribute(A(name)));
}

void TXMLNodes::TInterfaceImpl::SetAttribute(const UnicodeString& name, const UnicodeString& value) {
  FOwner.SetAttribute(A(name), A(value));
}

UnicodeString TXMLNodes::TInterfaceImpl::GetContent() { return W(FOwner.FContent); }

void TXMLNodes::TInterfaceImpl::SetContent(const UnicodeString& value) { FOwner.FContent = A(value); }

TInterfacePtr<IStringList> TXMLNodes::TInterfaceImpl::GetAttributes() { return TStringListAdapter::Create(&FOwner); }

// Index -1 answers the node found by the path; any other index picks its child, null when out of
// range.
TXMLNodes* TXMLNodes::TInterfaceImpl::GetNodeObject(const UnicodeString& path, bool create, std::int32_t index) {
  TXMLNodes* node = path.empty() ? &FOwner : FOwner.NodeByName(A(path), create);
  if (node && index != -1) node = node->GetNode(index);
  return node;
}

std::int32_t TXMLNodes::TInterfaceImpl::GetLevel() { return FOwner.Level(); }

std::int32_t TXMLNodes::TInterfaceImpl::GetTag() {
  // Reported through a 32-bit unsigned cast, so only the low 32 bits reach the client.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(FOwner.FTag));
}

void TXMLNodes::TInterfaceImpl::SetTag(std::int32_t value) { FOwner.FTag = value; }

IXMLNodes* TXMLNodes::TInterfaceImpl::GetParent() { return FOwner.FParent ? FOwner.FParent->Interface() : nullptr; }

void TXMLNodes::TInterfaceImpl::SetParent(IXMLNodes* parent) {
  // A null parent is ignored here, so a client cannot detach a node through this call.
  if (parent) FOwner.SetParent(parent->GetSelf());
}

void TXMLNodes::TInterfaceImpl::Reset() { FOwner.Reset(); }

TInterfacePtr<IStream> TXMLNodes::TInterfaceImpl::GetData(bool create) {
  // Without a stream and with create false an empty pointer is answered; otherwise the stream is
  // made on demand.
  if (!FOwner.FData && !create) return {};
  return TStreamAdapter::Create(FOwner.Data());
}

void TXMLNodes::TInterfaceImpl::LoadFromStream(IStream* stream) {
  if (!stream) return;
  TAxStream source(stream);
  // Reading always starts at the beginning of the client's stream, whatever its position.
  source.Seek(0, soBeginning);
  FOwner.LoadRawStream(&source);
}

void TXMLNodes::TInterfaceImpl::SaveToStream(IStream* stream) {
  if (!stream) return;
  TAxStream dest(stream);
  // The destination is truncated first, so no old bytes are left after the new data.
  dest.SetSize(0);
  FOwner.SaveRawStream(&dest);
}

UnicodeString TXMLNodes::TInterfaceImpl::GetName() { return W(FOwner.FName); }

void TXMLNodes::TInterfaceImpl::SetName(const UnicodeString& value) { FOwner.SetName(A(value)); }

std::int64_t TXMLNodes::TInterfaceImpl::GetIntVal(const UnicodeString& name) { return FOwner.GetIntVal(A(name)); }

void TXMLNodes::TInterfaceImpl::SetIntVal(const UnicodeString& name, std::int64_t value) {
  FOwner.SetIntVal(A(name), value);
}

bool TXMLNodes::TInterfaceImpl::GetIsGroup() { return FOwner.IsGroup(); }

void TXMLNodes::TInterfaceImpl::SetIsGroup(bool value) {
  // Only the nfGroup bit changes; the other flags are kept.
  if (value)
    FOwner.FFlags |= nfGroup;
  else
    FOwner.FFlags &= ~nfGroup;
}

UnicodeString TXMLNodes::TInterfaceImpl::GetPath(IXMLNodes* fromNode) {
  return W(FOwner.GetPath(fromNode ? fromNode->GetSelf() : nullptr));
}

IXMLNodes* TXMLNodes::TInterfaceImpl::GetRoot() { return FOwner.Root()->Interface(); }

bool TXMLNodes::TInterfaceImpl::GetBoolVal(const UnicodeString& name) { return FOwner.GetBoolVal(A(name)); }

void TXMLNodes::TInterfaceImpl::SetBoolVal(const UnicodeString& name, bool value) { FOwner.SetBoolVal(A(name), value); }

std::int32_t TXMLNodes::TInterfaceImpl::ShiftLevel(std::int32_t delta) { return FOwner.ShiftLevel(delta); }

double TXMLNodes::TInterfaceImpl::GetValue() { return FOwner.FValue; }

void TXMLNodes::TInterfaceImpl::SetValue(double value) { FOwner.FValue = value; }

std::int32_t TXMLNodes::TInterfaceImpl::GetAsDate(const UnicodeString& name) { return FOwner.GetAsDate(A(name)); }

void TXMLNodes::TInterfaceImpl::SetAsDate(const UnicodeString& name, std::int32_t value) {
  FOwner.SetAsDate(A(name), value);
}

// Empty keys sort the children by name. Otherwise keys are separated by ';' and trimmed, with an
// optional '%' for numeric followed by an optional '+' or '-': "%-Size;Name" sorts by Size as a
// number, descending, then by Name as text, ascending. "-%Size" is a descending text key named
// "%Size".
void TXMLNodes::TInterfaceImpl::SortNodes(const UnicodeString& keys) {
  TAnsiStrings* list = FOwner.FNodes.get();
  if (!list) return;
  if (keys.empty()) {
    list->Sort();
    return;
  }
  std::vector<TSortKey> sortKeys;
  std::string_view rest;
  AnsiString text = A(keys);
  rest = text;
  while (true) {
    auto pos = rest.find(';');
    AnsiString part = Trim(rest.substr(0, pos));
    // Empty parts such as the middle of "a;;b" are skipped.
    if (!part.empty()) {
      TSortKey key;
      if (part[0] == '%') {
        key.Numeric = true;
        part.erase(0, 1);
      }
      if (!part.empty() && (part[0] == '+' || part[0] == '-')) {
        key.Descending = part[0] == '-';
        part.erase(0, 1);
      }
      key.Name = part;
      sortKeys.push_back(key);
    }
    if (pos == std::string_view::npos) break;
    rest = rest.substr(pos + 1);
  }
  list->CustomSort(CompareNodesByKeys, &sortKeys);
}

}  // namespace tabrix
