// The automation interfaces of cells and of the control, used as a client
// uses them: through ICell and ICellControl only, with counted references,
// against a document on a shown control (or an invisible one).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/CellControlFixture.h"
#include "control/automation/CellAutomation.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/SystemColors.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"

namespace tabrix::test {
namespace {

using CellPtr = TInterfacePtr<ICell>;

// The reference count of a counted interface, read as a client can: one
// more reference taken and given back.
std::int32_t Count(ICell* cell) {
  // AddRef then Release leaves the count as it was and answers it, so the result is the references
  // held before the call.
  cell->_AddRef();
  return cell->_Release();
}

// A client's reference to the object behind any interface, for identity.
void* Identity(IUnknown* object) {
  void* unknown = nullptr;
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, &unknown), S_OK);
  // The extra reference is given back at once; the pointer stays valid while the caller holds the
  // object through another interface.
  static_cast<IUnknown*>(unknown)->_Release();
  return unknown;
}

class AutomationTest : public CellControlTest {
 protected:
  void SetUp() override {
    CellControlTest::SetUp();
    // Two rows of three cells, reached as Cell(row, column); the rows are the root's items.
    MakeGrid(2, 3);
  }
  // The control's interface is not counted, so a raw pointer is enough here.
  ICellControl* Itf() { return ControlInterface(control); }
};

// ---- Identity and QueryInterface

TEST_F(AutomationTest, CellAndVersionAreOneObjectAndOtherInterfacesAreRefused) {
  CellPtr cell = CellInterface(Cell(0, 1));
  void* version = nullptr;
  ASSERT_EQ(cell->QueryInterface(IID_ICellVersion, &version), S_OK);
  auto* v = static_cast<ICellVersion*>(version);
  EXPECT_EQ(v->GetDescription(), u"Cell Document Editor");
  EXPECT_EQ(v->GetFirstNumber(), 3218);
  EXPECT_EQ(v->GetSecondNumber(), 7001);
  void* back = nullptr;
  ASSERT_EQ(v->QueryInterface(IID_ICell, &back), S_OK);
  // Asking the version for ICell gives the very pointer CellInterface answered.
  EXPECT_EQ(back, cell.Get());
  EXPECT_EQ(Identity(v), Identity(cell.Get()));
  // Each query took a reference.
  EXPECT_EQ(Count(cell.Get()), 3);
  static_cast<ICell*>(back)->_Release();
  v->_Release();
  // Giving both query references back returns the count to the one the test holds.
  EXPECT_EQ(Count(cell.Get()), 1);
  // Asking twice for one cell gives the same object while it is held.
  EXPECT_EQ(CellInterface(Cell(0, 1)).Get(), cell.Get());

  for (const TGUID& iid : {IID_ICellControl, IID_ICellReport, IID_IDispatch, IID_ITabrix}) {
    // Preset to non-null, so the check shows that a refusal writes null into it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(cell->QueryInterface(iid, &object), static_cast<HRESULT>(0x80004002u));
    EXPECT_EQ(object, nullptr);
  }
  // The refused queries took no reference.
  EXPECT_EQ(Count(cell.Get()), 1);
}

TEST_F(AutomationTest, ControlAnswersMinusOneAndItsDispatchIsNotImplemented) {
  ICellControl* itf = Itf();
  // The control interface answers -1 from both AddRef and Release, as an uncounted object.
  EXPECT_EQ(itf->_AddRef(), -1);
  EXPECT_EQ(itf->_Release(), -1);
  for (const TGUID& iid : {IID_IUnknown, IID_IDispatch, IID_ICellControl}) {
    void* object = nullptr;
    EXPECT_EQ(itf->QueryInterface(iid, &object), S_OK);
    // Each of the three interfaces is the same pointer.
    EXPECT_EQ(object, static_cast<void*>(itf));
  }
  void* object = nullptr;
  EXPECT_EQ(itf->QueryInterface(IID_ICell, &object), E_NOINTERFACE);
  std::uint32_t n = 7;
  // The dispatch side is refused: neither type information nor Invoke is given.
  EXPECT_EQ(itf->GetTypeInfoCount(&n), static_cast<HRESULT>(0x80004001u));
  EXPECT_EQ(itf->Invoke(1, IID_IUnknown, 0, 0, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
  // The same interface at every request, also through a cell.
  TInterfacePtr<ICellControl> fromCell;
  EXPECT_TRUE(CellInterface(Cell(1, 2))->GetControl(fromCell));
  EXPECT_EQ(fromCell.Get(), itf);
}

// ---- Lifetimes

TEST_F(AutomationTest, ReleasingTreeCellsAndTheRootFreesNothing) {
  // A named tree cell shows by its name whether releasing its interface freed it.
  Cell(0, 0)->SetName(u"Kept");
  {
    CellPtr kept = CellInterface(Cell(0, 0));
    EXPECT_EQ(Count(kept.Get()), 1);
    // A held tree cell counts references normally.
    EXPECT_EQ(kept->_AddRef(), 2);
    EXPECT_EQ(kept->_Release(), 1);
  }
  ASSERT_EQ(control->FindCell(u"Kept"), Cell(0, 0));
  EXPECT_EQ(CellInterface(Cell(0, 0))->GetName(), u"Kept");

  CellPtr root = Itf()->GetRoot();
  for (int i = 0; i < 5; ++i) {
    // The root answers 0 from both calls, so the extra releases below cannot free it.
    EXPECT_EQ(root->_AddRef(), 0);
    EXPECT_EQ(root->_Release(), 0);
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(root->_Release(), 0);
  EXPECT_EQ(root->GetName(), u"Root");
  // The tree still has its two rows after five unmatched releases.
  EXPECT_EQ(control->Root()->CellCount(), 2);
}

TEST_F(AutomationTest, DetachedCellLivesWhileHeldAndGoesWithTheLastRelease) {
  Cell(1, 2)->SetName(u"Detached");
  Cell(1, 2)->SetSelfText(u"text");
  CellPtr cell = CellInterface(Cell(1, 2));
  // Detaching takes the cell and its text out of the tree; the interface keeps it alive.
  CellPtr next = cell->DeleteCell(false);
  // The row keeps two cells; the one after it is gone, so the answer is
  // the row's first leaf.
  EXPECT_EQ(next.Get(), CellInterface(Cell(1, 0)).Get());
  EXPECT_EQ(control->Root()->CellByIndex(1)->CellCount(), 2);
  EXPECT_EQ(cell->GetParent().Get(), nullptr);
  EXPECT_EQ(cell->GetRootCell().Get(), nullptr);
  EXPECT_EQ(cell->GetSelfText(), u"text");
  // Detaching again is refused: the cell has no parent and answers itself.
  EXPECT_EQ(cell->DeleteCell(true).Get(), cell.Get());
  // The detached cell can still be changed and get children.
  CellPtr child = cell->AddCell(10);
  EXPECT_EQ(cell->GetCellCount(), 2);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->GetParent().Get(), cell.Get());
  // While held, the detached cell's name is still known to the control.
  EXPECT_NE(control->FindCell(u"Detached"), nullptr);

  cell.Reset();
  // The cell went with its last reference (its name with it); the child
  // interface a client kept outlived it and refuses to work.
  EXPECT_EQ(control->FindCell(u"Detached"), nullptr);
  EXPECT_THROW(child->GetText(), EAccessViolation);
  // The child's interface still counts references: only the test's is left.
  EXPECT_EQ(Count(child.Get()), 1);
}

TEST_F(AutomationTest, SelectionProxyIsNeverFreedByItsReferences) {
  Click(50, 50);
  // Shift with Right marks the first two cells of row 0, as the alignment checks below show.
  WithKey(VK_SHIFT, [&] { user.Key(VK_RIGHT); });
  ASSERT_TRUE(control->IsMarked());
  TMarkedCell* proxy = control->MarkedCell();
  {
    CellPtr selected = Itf()->GetSelectedCell();
    EXPECT_EQ(Count(selected.Get()), 1);
    EXPECT_EQ(selected->GetParent().Get(), nullptr);
    // A change through the proxy reaches every marked cell.
    selected->SetHorzAlignment(alHorzCenter);
    // The proxy is parentless but not detached: refusing changes nothing.
    EXPECT_EQ(selected->DeleteCell(true).Get(), selected.Get());
  }
  // Releasing the interface left the same proxy object in the control.
  EXPECT_EQ(control->MarkedCell(), proxy);
  EXPECT_TRUE(control->IsMarked());
  EXPECT_EQ(Cell(0, 0)->HorzAlignment(), alHorzCenter);
  EXPECT_EQ(Cell(0, 1)->HorzAlignment(), alHorzCenter);
  CellPtr again = Itf()->GetSelectedCell();
  again->SetColor(static_cast<std::int32_t>(clRed));
  EXPECT_EQ(Cell(0, 1)->Color(), clRed);
}

TEST_F(AutomationTest, InterfacesHeldPastTheirCellsRaiseInsteadOfReadingFreedCells) {
  CellPtr cell = CellInterface(Cell(0, 2));
  CellPtr root = Itf()->GetRoot();
  // The user deletes the cell.
  control->SetSelectedCell(Cell(0, 2));
  // Deleting through the control, not through ICell, still leaves the interface raising.
  control->DeleteCell(true);
  EXPECT_THROW(cell->GetName(), EAccessViolation);
  EXPECT_THROW(cell->SetText(u"x"), EAccessViolation);
  EXPECT_THROW(cell->DeleteCell(true), EAccessViolation);
  // A new document replaces the root.
  control->SetRoot(nullptr);
  EXPECT_THROW(root->GetCellCount(), EAccessViolation);
  // The dead root still answers 0 from Release, as a root does.
  EXPECT_EQ(root->_Release(), 0);
  // SetRoot(nullptr) leaves an empty new root, reached through the control interface.
  EXPECT_EQ(Itf()->GetRoot()->GetCellCount(), 0);
  // A dead cell's interface still counts references normally.
  EXPECT_EQ(Count(cell.Get()), 1);
  EXPECT_EQ(cell->_AddRef(), 2);
  EXPECT_EQ(cell->_Release(), 1);
}

TEST(AutomationLifetime, DetachedCellsGoWithTheirControl) {
  auto control = TCustomCellControl::CreateInvisible();
  // Three cells; the middle one is detached with a child of its own.
  control->Root()->Split(3);
  CellPtr detached = CellInterface(control->Root()->CellByIndex(1));
  CellPtr inside = detached->AddCell(10);
  detached->DeleteCell(true);
  // Destroying the control leaves both the detached cell's interface and its child's raising.
  control.reset();
  for (ICell* cell : {detached.Get(), inside.Get()}) EXPECT_THROW(cell->GetText(), EAccessViolation);
  // The last references are released only after the control is gone.
  detached.Reset();
  inside.Reset();
}

// ---- The control hears of a cell detached through ICell.DeleteCell

TEST_F(AutomationTest, DetachingDropsTheCellAsSelectedInplaceAndHandPointCell) {
  // The click at (150, 50) selects Cell(0, 1), which then is also made the in-place and hand-point
  // cell.
  Click(150, 50);
  ASSERT_EQ(control->StoredSelectedCell(), Cell(0, 1));
  Itf()->SetEditorMode(true);
  ASSERT_TRUE(Itf()->GetEditorMode());
  control->SetInplaceCell(Cell(0, 1));
  control->SetHandPointCell(Cell(0, 1));
  // Cleared so that the Modified check below shows detaching set it.
  control->SetModified(false);

  TCell* detached = Cell(0, 1);
  CellPtr cell = CellInterface(detached);
  cell->DeleteCell(false);
  // The editor was closed without commit before its cell left.
  EXPECT_FALSE(Itf()->GetEditorMode());
  ASSERT_FALSE(editor.Closes.empty());
  EXPECT_FALSE(editor.Closes.back());
  EXPECT_EQ(control->InplaceCell(), nullptr);
  EXPECT_EQ(control->HandPointCell(), nullptr);
  // The selection moved to a cell still in the tree.
  EXPECT_NE(control->StoredSelectedCell(), detached);
  EXPECT_TRUE(control->Root()->Contains(control->SelectedCell()));
  EXPECT_TRUE(control->Modified());

  // Freed with the last reference; the control goes on without reading it.
  cell.Reset();
  // Clicking, moving and painting after the free run the control's paths that had held the cell.
  Click(50, 150);
  user.Key(VK_RIGHT);
  user.Key(VK_UP);
  EXPECT_EQ(Pixel(50, 50), ColorToRGB(clWhite));
  EXPECT_TRUE(control->Root()->Contains(control->SelectedCell()));
}

TEST_F(AutomationTest, DetachingARowDropsTheSelectedAndMarkedCellsBelowIt) {
  Click(50, 50);
  WithKey(VK_SHIFT, [&] {
    user.Key(VK_RIGHT);
    user.Key(VK_DOWN);
  });
  // Shift with Right and Down marks three cells starting at Cell(0, 0).
  ASSERT_EQ(control->MarkedCell()->Cells().size(), 3u);
  TCell* row = control->Root()->CellByIndex(0);
  TCell* marked = Cell(0, 1);
  CellPtr rowItf = CellInterface(row);
  // Detaching row 0 must drop the marks and the stored selection inside it.
  rowItf->DeleteCell(true);
  for (TCell* c : control->MarkedCell()->Cells()) EXPECT_FALSE(row->Contains(c));
  EXPECT_FALSE(control->MarkedCell()->IsMarked(marked));
  EXPECT_FALSE(row->Contains(control->StoredSelectedCell()));

  rowItf.Reset();
  // The marks left apply to cells of the tree only.
  Itf()->GetSelectedCell()->SetColor(static_cast<std::int32_t>(clYellow));
  // Extending the mark after the release must not read cells of the freed row.
  WithKey(VK_SHIFT, [&] { user.Key(VK_LEFT); });
  Settle();
  // The last row merged into the root: its three cells are the root's now.
  EXPECT_EQ(control->Root()->CellCount(), 3);
}

TEST_F(AutomationTest, DetachingTheCellBeingSizedEndsTheDrag) {
  // Pressing on the edge between two cells of the first row starts sizing.
  MoveTo(100, 50);
  const TPoint p = Screen(100, 50);
  user.Press(p.X, p.Y);
  ASSERT_NE(control->SizingCell(), nullptr);
  TCell* sized = control->SizingCell();
  CellPtr cell = CellInterface(sized);
  cell->DeleteCell(false);
  // The control dropped the sizing cell as it left.
  EXPECT_EQ(control->SizingCell(), nullptr);
  cell.Reset();
  // The drag ends after the cell is freed; moving and releasing must not reach it.
  MoveTo(120, 50);
  const TPoint q = Screen(120, 50);
  user.Release(q.X, q.Y);
  Settle();
}

// ---- ICell over a cell's properties

struct TCellCase {
  const char* Name;
  // Gets the interface and the cell it wraps, so a case can check both sides.
  std::function<void(ICell&, TCell&)> Run;
};

// gtest prints a case by its name in failure messages.
void PrintTo(const TCellCase& c, std::ostream* os) { *os << c.Name; }

class CellMethods : public ::testing::TestWithParam<TCellCase> {};

TEST_P(CellMethods, ChangeTheDocument) {
  auto control = TCustomCellControl::CreateInvisible();
  // Cell {0, 1} is the second and last cell of the root's first item, split in two; the root's
  // other item stays a leaf.
  control->Root()->Split(2);
  control->Root()->CellByIndex(0)->Split(2);
  TCell* cell = control->Root()->CellByIndexes({0, 1});
  // Cleared so the raw setters can show they leave Modified false.
  control->SetModified(false);
  CellPtr itf = CellInterface(cell);
  GetParam().Run(*itf, *cell);
}

const TCellCase kCellCases[] = {
    {"NameTextFormulaFormat",
     [](ICell& i, TCell& c) {
       i.SetName(u"Итог");
       EXPECT_EQ(c.Name(), u"Итог");
       // Lookup by name ignores case.
       EXPECT_EQ(c.Owner()->FindCell(u"итог"), &c);
       // The root's name cannot be taken by another cell.
       EXPECT_THROW(i.SetName(u"Root"), Exception);
       i.SetText(u"12,5");
       EXPECT_EQ(c.SelfText(), u"12,5");
       EXPECT_EQ(i.GetText(), u"12,5");
       EXPECT_EQ(i.GetAsString(), u"12,5");
       EXPECT_DOUBLE_EQ(i.GetAsFloat(), 12.5);
       i.SetAsInteger(7);
       EXPECT_EQ(i.GetAsInteger(), 7);
       i.SetFormula(u"2+3");
       EXPECT_EQ(c.Formula(), u"2+3");
       EXPECT_EQ(i.GetFormula(), u"2+3");
       // The formula is evaluated at once: the text becomes "5".
       EXPECT_EQ(i.GetText(), u"5");
       i.SetFormat(u"[*] шт.");
       EXPECT_EQ(i.GetFormat(), c.GetFormat());
     }},
    {"OptionMaskRoundTripIgnoresHighBits",
     [](ICell& i, TCell& c) {
       EXPECT_EQ(i.GetOutLines(), 31);
       // Bit 30 names no option and is dropped, as bit 29 is below.
       i.SetOutLines((1 << 30) | (1 << olAutoSize) | (1 << olReference));
       EXPECT_EQ(c.OutLines(), (TCellOutLines{olAutoSize, olReference}));
       EXPECT_EQ(i.GetOutLines(), (1 << olAutoSize) | (1 << olReference));
       i.IncludeOutLines((1 << olLeft) | (1 << 29));
       // Include adds bits to the set and Exclude removes them, leaving left and auto-size.
       i.ExcludeOutLines(1 << olReference);
       EXPECT_EQ(c.OutLines(), (TCellOutLines{olLeft, olAutoSize}));
     }},
    {"OffsetIsStoredRawWithoutNotification",
     [](ICell& i, TCell& c) {
       // The interface stores -5 as it is, without setting Modified.
       i.SetOffset(-5);
       EXPECT_EQ(c.SelfOffset(), -5);
       EXPECT_EQ(i.GetOffset(), -5);
       EXPECT_FALSE(c.Owner()->Modified());
       // The property setter would have clamped it.
       c.SetOffset(-5);
       EXPECT_GE(c.SelfOffset(), 0);
     }},
    {"AlignmentsAcceptTheirRangesOnly",
     [](ICell& i, TCell& c) {
       i.SetHorzAlignment(2);
       EXPECT_EQ(c.HorzAlignment(), alHorzCenter);
       // 3 and -1 are refused through the interface, although the property takes 3 as alHorzWidth.
       i.SetHorzAlignment(3);
       i.SetHorzAlignment(-1);
       EXPECT_EQ(c.HorzAlignment(), alHorzCenter);
       c.SetHorzAlignment(alHorzWidth);
       EXPECT_EQ(i.GetHorzAlignment(), 3);
       i.SetVertAlignment(1);
       EXPECT_EQ(c.VertAlignment(), alVertBottom);
       // 3 is out of the vertical range, so bottom (1) stays.
       i.SetVertAlignment(3);
       EXPECT_EQ(i.GetVertAlignment(), 1);
     }},
    {"OrientationAcceptsZeroAndOneOnly",
     [](ICell& i, TCell& c) {
       const int before = i.GetOrientation();
       // 2 is refused; 1 - before flips between the two accepted values.
       i.SetOrientation(2);
       EXPECT_EQ(i.GetOrientation(), before);
       i.SetOrientation(1 - before);
       EXPECT_EQ(c.Orientation(), 1 - before);
     }},
    {"TagCrossesAsItsLow32Bits",
     [](ICell& i, TCell& c) {
       i.SetTag(-2);
       EXPECT_EQ(c.Tag(), -2);
       // A tag wider than 32 bits reads back as its low half: 2^32 + 5 gives 5, while -2 went in
       // and out whole.
       c.SetTag((std::int64_t{1} << 32) + 5);
       EXPECT_EQ(i.GetTag(), 5);
     }},
    {"ColoursReadAsRgb",
     [](ICell& i, TCell& c) {
       i.SetColor(static_cast<std::int32_t>(clBtnFace));
       // The cell's colour and the interface's answer both come out as the RGB of the system
       // colour.
       EXPECT_EQ(ColorToRGB(c.Color()), GetSysColor(COLOR_BTNFACE));
       EXPECT_EQ(i.GetColor(), static_cast<std::int32_t>(GetSysColor(COLOR_BTNFACE)));
       // Border colours and styles go by the border's index.
       i.SetBorderColor(3, 0x0000FF);
       EXPECT_EQ(i.GetBorderColor(3), 0x0000FF);
       EXPECT_EQ(c.Borders().GetColor(3), 0x0000FF);
       i.SetBorderStyle(2, bsDash1);
       EXPECT_EQ(i.GetBorderStyle(2), bsDash1);
       EXPECT_EQ(c.Borders().GetStyle(2), bsDash1);
     }},
    {"RawFieldsChangeWithoutNotification",
     [](ICell& i, TCell& c) {
       i.SetSelfText(u"raw");
       // Self text and mask are set raw, so Modified stays false.
       i.SetMask(u"00.00");
       EXPECT_EQ(c.SelfText(), u"raw");
       EXPECT_EQ(c.Mask(), u"00.00");
       EXPECT_EQ(i.GetMask(), u"00.00");
       EXPECT_FALSE(c.Owner()->Modified());
       i.SetTab(u"Col");
       EXPECT_EQ(c.Tab(), u"Col");
       EXPECT_EQ(i.GetTab(), u"Col");
       i.SetParam(u"key", u"value");
       EXPECT_EQ(i.GetParam(u"key"), u"value");
       EXPECT_EQ(c.GetParam(u"key"), u"value");
     }},
    {"OutTypeAndLock",
     [](ICell& i, TCell& c) {
       i.SetOutType(otInteger);
       EXPECT_EQ(c.OutType(), otInteger);
       EXPECT_EQ(i.GetOutType(), otInteger);
       // Lock(true) and Lock(false) raise and lower the cell's lock count by one.
       i.Lock(true);
       EXPECT_EQ(c.LockCount(), 1);
       i.Lock(false);
       EXPECT_EQ(c.LockCount(), 0);
     }},
    {"GeometryInScreenUnits",
     [](ICell& i, TCell& c) {
       EXPECT_EQ(i.GetLeft(), c.Left());
       EXPECT_EQ(i.GetTop(), c.Top());
       EXPECT_EQ(i.GetWidth(), c.Width());
       // Only the height is written here; left, top and width are compared as read.
       i.SetHeight(40);
       EXPECT_EQ(c.Height(), 40);
       EXPECT_EQ(i.GetHeight(), 40);
     }},
    {"NeighboursAndLookups",
     [](ICell& i, TCell& c) {
       EXPECT_EQ(i.GetPrevCell().Get(), CellInterface(c.PrevCell()).Get());
       // The cell is the last of its row and a leaf, so next and first child are null.
       EXPECT_EQ(i.GetNextCell().Get(), nullptr);
       EXPECT_EQ(i.GetFirstCell().Get(), nullptr);
       EXPECT_EQ(i.GetParent()->GetCellCount(), 2);
       CellPtr root = i.GetRootCell();
       EXPECT_EQ(root->GetName(), u"Root");
       // The root cannot be replicated.
       EXPECT_EQ(root->Replicate().Get(), nullptr);
       EXPECT_THROW(root->CellByIndex(5), Exception);
       c.SetTab(u"Sum");
       // FindTabCell ignores case and answers the very interface object the test holds.
       EXPECT_EQ(root->FindTabCell(u"sum").Get(), &i);
       EXPECT_EQ(root->FindTabCell(u"none").Get(), nullptr);
       EXPECT_THROW(root->CellByTab(u"none"), Exception);
       CellPtr copy = i.Replicate();
       ASSERT_TRUE(copy);
       // The copy is placed right after the cell.
       EXPECT_EQ(i.GetNextCell().Get(), copy.Get());
       CellPtr added = i.AddCell(10);
       // Adding to a leaf gives it two children, the new one at index 1.
       EXPECT_EQ(i.GetCellCount(), 2);
       EXPECT_EQ(added->GetParent().Get(), &i);
       EXPECT_EQ(i.CellByIndex(1).Get(), added.Get());
     }},
};

INSTANTIATE_TEST_SUITE_P(Automation, CellMethods, ::testing::ValuesIn(kCellCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Font values

struct TFontCase {
  std::int32_t Code;
  OleVariant Written;
  TVarType ReadType;
  std::function<void(const TFont&)> Check;
};

TEST(AutomationFont, ValuesByCodeWithTheirVariantTypes) {
  // Each case writes a value by its code and reads it back with the variant type that code gives.
  const TFontCase cases[] = {
      {1, OleVariant(u"Courier New"), varOleStr, [](const TFont& f) { EXPECT_EQ(f.Name(), u"Courier New"); }},
      {2, OleVariant(u"14"), varInteger, [](const TFont& f) { EXPECT_EQ(f.Size(), 14); }},
      {4, OleVariant(static_cast<std::int32_t>(clWindowText)), varInteger,
       [](const TFont& f) { EXPECT_EQ(f.Color(), clWindowText); }},
      {8, OleVariant(std::int32_t{1 | 4}), varInteger,
       [](const TFont& f) {
         // 1 | 4 sets bold and underline.
         EXPECT_EQ(f.Style(), (TFontStyles{fsBold, fsUnderline}));
       }},
      {16, OleVariant(std::int32_t{fpFixed}), varByte, [](const TFont& f) { EXPECT_EQ(f.Pitch(), fpFixed); }},
      {204, OleVariant(std::int32_t{161}), varByte, [](const TFont& f) { EXPECT_EQ(f.Charset(), 161); }},
  };
  for (const TFontCase& c : cases) {
    SCOPED_TRACE(c.Code);
    // A fresh control per case keeps the font changes apart.
    auto control = TCustomCellControl::CreateInvisible();
    control->Root()->Split(2);
    TCell* cell = control->Root()->FirstCell();
    CellPtr itf = CellInterface(cell);
    itf->SetFontValue(c.Code, c.Written);
    c.Check(cell->FontValue());
    const OleVariant read = itf->GetFontValue(c.Code);
    EXPECT_EQ(read.VarType(), c.ReadType);
    // The colour code reads back as RGB, not as the system colour written, so it is compared
    // apart.
    if (c.Code == 4)
      EXPECT_EQ(read.AsInteger(), static_cast<std::int32_t>(GetSysColor(COLOR_WINDOWTEXT)));
    else
      EXPECT_EQ(read.AsString(), c.Written.AsString());
  }
}

TEST(AutomationFont, UnknownCodesReadEmptyAndWriteNothing) {
  auto control = TCustomCellControl::CreateInvisible();
  TCell* cell = control->Root();
  CellPtr itf = CellInterface(cell);
  const UnicodeString name = cell->FontValue().Name();
  const int size = cell->FontValue().Size();
  const TFontStyles style = cell->FontValue().Style();
  for (std::int32_t code : {0, 3, 5, 32, 203}) {
    // Unknown codes read an empty variant, and writing them leaves the font as it was.
    EXPECT_TRUE(itf->GetFontValue(code).IsEmpty());
    itf->SetFontValue(code, OleVariant(std::int32_t{1}));
  }
  EXPECT_EQ(cell->FontValue().Name(), name);
  EXPECT_EQ(cell->FontValue().Size(), size);
  EXPECT_EQ(cell->FontValue().Style(), style);
  // A size that is no number raises as the conversion does.
  EXPECT_THROW(itf->SetFontValue(2, OleVariant(u"large")), EConvertError);
}

// ---- ICellControl

TEST_F(AutomationTest, ReportCellsAndTheModifiedFlag) {
  ICellControl* itf = Itf();
  control->SetModified(false);
  // Through the interface the body name reads empty, while the control's own answers "Root".
  EXPECT_EQ(itf->GetBodyCell(), u"");
  EXPECT_EQ(control->BodyCell(), u"Root");
  // Setter and getter pairs for the header, body and footer names run through one loop.
  struct {
    void (ICellControl::*Set)(const WideString&);
    WideString (ICellControl::*Get)();
  } const names[] = {{&ICellControl::SetHeaderCell, &ICellControl::GetHeaderCell},
                     {&ICellControl::SetBodyCell, &ICellControl::GetBodyCell},
                     {&ICellControl::SetFooterCell, &ICellControl::GetFooterCell}};
  for (const auto& n : names) {
    control->SetModified(false);
    (itf->*n.Set)(u"Part");
    EXPECT_EQ((itf->*n.Get)(), u"Part");
    // Each setter marks the document modified.
    EXPECT_TRUE(itf->GetModified());
  }
  EXPECT_EQ(control->HeaderCell(), u"Part");
  EXPECT_EQ(control->FooterCell(), u"Part");
  int changes = 0;
  // SetModified through the interface fires OnChange once.
  control->OnChange = [&](TObject*) { ++changes; };
  itf->SetModified(false);
  EXPECT_FALSE(control->Modified());
  EXPECT_EQ(changes, 1);
  // BeginUpdate and EndUpdate raise and lower the update count.
  itf->BeginUpdate();
  EXPECT_EQ(control->UpdateCount(), 1);
  itf->EndUpdate();
  EXPECT_EQ(control->UpdateCount(), 0);
}

TEST_F(AutomationTest, PageMarginsAndOrientation) {
  ICellControl* itf = Itf();
  TPageParameters* page = control->PageParameters();
  for (int index = 0; index < 4; ++index) {
    control->SetModified(false);
    // Indexes 0 to 3 are left, right, top and bottom, as read back below.
    itf->SetPageMargin(index, 11 + index);
    EXPECT_EQ(itf->GetPageMargin(index), 11 + index);
    EXPECT_TRUE(control->Modified());
  }
  EXPECT_EQ(page->LeftBorder(), 11);
  EXPECT_EQ(page->RightBorder(), 12);
  EXPECT_EQ(page->TopBorder(), 13);
  EXPECT_EQ(page->BottomBorder(), 14);
  control->SetModified(false);
  // Indexes outside 0 to 3 are ignored, read 0 and leave Modified false.
  itf->SetPageMargin(4, 99);
  itf->SetPageMargin(-1, 99);
  EXPECT_EQ(itf->GetPageMargin(4), 0);
  EXPECT_FALSE(control->Modified());

  EXPECT_EQ(itf->GetPageOrientation(), 1);
  // The interface reads 1 for portrait and 2 for landscape; 0, 3 and -1 are ignored.
  for (std::int32_t value : {0, 3, -1}) itf->SetPageOrientation(value);
  EXPECT_EQ(page->Orientation(), poPortrait);
  EXPECT_FALSE(control->Modified());
  itf->SetPageOrientation(2);
  EXPECT_EQ(page->Orientation(), poLandscape);
  EXPECT_EQ(itf->GetPageOrientation(), 2);
  EXPECT_TRUE(control->Modified());
}

TEST_F(AutomationTest, CellsByNameRootSelectionAndCaption) {
  ICellControl* itf = Itf();
  Cell(1, 1)->SetName(u"Total");
  EXPECT_EQ(itf->CellByName(u"total").Get(), CellInterface(Cell(1, 1)).Get());
  // A missing name answers null through the interface, where the control's own lookup raises.
  EXPECT_EQ(itf->CellByName(u"Nobody").Get(), nullptr);
  EXPECT_THROW(control->CellByName(u"Nobody"), Exception);
  EXPECT_EQ(itf->GetRoot().Get(), CellInterface(control->Root()).Get());
  Click(250, 150);
  EXPECT_EQ(itf->GetSelectedCell().Get(), CellInterface(Cell(1, 2)).Get());
  // Selecting through ICell sets the control's stored selection.
  CellInterface(Cell(0, 0))->SelectCell();
  EXPECT_EQ(control->StoredSelectedCell(), Cell(0, 0));
  itf->SetCaption(u"Документ");
  EXPECT_EQ(control->Caption(), u"Документ");
  EXPECT_EQ(itf->GetCaption(), u"Документ");
}

TEST_F(AutomationTest, EditorModeOpensWithTextAndClosesWithCommit) {
  ICellControl* itf = Itf();
  Click(150, 150);
  EXPECT_FALSE(itf->GetEditorMode());
  itf->SetEditorMode(true);
  ASSERT_EQ(editor.Opens.size(), 1u);
  EXPECT_EQ(editor.Opens[0].Cell, Cell(1, 1));
  // Opening through the interface loads the cell's text into the editor.
  EXPECT_TRUE(editor.Opens[0].LoadText);
  EXPECT_TRUE(itf->GetEditorMode());
  itf->SetEditorMode(false);
  ASSERT_FALSE(editor.Closes.empty());
  // Closing through the interface commits, where detaching closes without commit.
  EXPECT_TRUE(editor.Closes.back());
  EXPECT_FALSE(itf->GetEditorMode());
}

TEST(AutomationControl, InvisibleControlHasNoEditorAndKeepsItsCaption) {
  auto control = TCustomCellControl::CreateInvisible();
  ICellControl* itf = ControlInterface(control.get());
  itf->SetEditorMode(true);
  // An invisible control has no editor, so editor mode stays off.
  EXPECT_FALSE(itf->GetEditorMode());
  itf->SetCaption(u"hidden");
  EXPECT_EQ(itf->GetCaption(), u"hidden");
  CellPtr root = itf->GetRoot();
  TInterfacePtr<ICellControl> owner;
  // The root leads back to the same uncounted control interface.
  EXPECT_TRUE(root->GetControl(owner));
  EXPECT_EQ(owner.Get(), itf);
}

TEST(AutomationControl, SavedFileLoadsBackAndClearEmptiesTheDocument) {
  testing::TempFolder dir;
  const UnicodeString path = Utf8ToUtf16((dir / "doc.zvk").string());
  auto source = TCustomCellControl::CreateInvisible();
  ICellControl* out = ControlInterface(source.get());
  CellPtr root = out->GetRoot();
  // Three cells with text in the last, to check after the round trip.
  root->SetCellCount(3);
  root->CellByIndex(2)->SetText(u"третья");
  out->SaveToFile(path);

  auto target = TCustomCellControl::CreateInvisible();
  ICellControl* in = ControlInterface(target.get());
  CellPtr oldRoot = in->GetRoot();
  in->LoadFromFile(path);
  // Loading replaces the root, so the old root's interface raises.
  EXPECT_THROW(oldRoot->GetName(), EAccessViolation);
  EXPECT_EQ(in->GetRoot()->GetCellCount(), 3);
  EXPECT_EQ(in->GetRoot()->CellByIndex(2)->GetText(), u"третья");
  in->Clear();
  EXPECT_EQ(in->GetRoot()->GetCellCount(), 0);
  // A save into a folder that does not exist raises.
  EXPECT_THROW(in->SaveToFile(Utf8ToUtf16((dir / "no" / "such" / "x.zvk").string())), Exception);
}

}  // namespace
}  // namespace tabrix::test
