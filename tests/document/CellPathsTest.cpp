/*
 * Checks the helpers that name a cell by position, and the global container that registers each
 * control's cell list under a unique root name. CellPath gives the nearest named ancestor followed
 * by backslash-separated child indexes. CellIndexPath fills a TChildBuf whose first entry is the
 * number of indexes that follow, capped at kMaxChildPath. The container exists only once
 * GlobalCellContainer(true) is called; after that, each new control registers itself, and each
 * destroyed one drops out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RecordingControl.h"
#include "document/CellPaths.h"
#include "document/GlobalCellContainer.h"
#include "platform/vcl/system/Exceptions.h"

namespace tabrix {
namespace {

using test::MakeRows;
using test::TRecordingControl;

TEST(CellPaths, SiblingIndexAndPathStrings) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 20, 40, 60});
  // Null counts as index 0.
  EXPECT_EQ(CellSiblingIndex(nullptr), 0);
  EXPECT_EQ(CellSiblingIndex(rows[0]), 0);
  EXPECT_EQ(CellSiblingIndex(rows[3]), 3);

  TCell* table = rows[1];
  table->SetVertical(false);
  table->AddCell(50);
  TCell* third = table->AddCell(100);
  table->SetName(u"Table");
  // The path starts at the nearest named ancestor, here Table, and gives the cell's index under
  // it.
  EXPECT_EQ(CellPath(third), u"Table\\2");
  TCell* inner = third->AddCell(10);
  EXPECT_EQ(CellPath(inner), u"Table\\2\\1");
  EXPECT_EQ(CellPath(table->FirstCell()), u"Table\\0");
  EXPECT_EQ(CellPath(rows[1]), u"Root\\1");
  EXPECT_EQ(CellPath(control.Root()), u"Root\\0");
  table->SetName(u"");
  // Without a table name the path falls back to the root's name and the full chain of indexes.
  EXPECT_EQ(CellPath(inner), u"Root\\1\\2\\1");
  control.Root()->SetName(u"");
  // An unnamed root still starts with "Root".
  EXPECT_EQ(CellPath(inner), u"Root\\0\\1\\2\\1");
  EXPECT_EQ(CellPath(nullptr), u"");
}

TEST(CellPaths, IndexPathFromAnAncestor) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 20, 40});
  rows[2]->SetVertical(false);
  rows[2]->AddCell(30);
  TCell* cell = rows[2]->AddCell(60);
  TChildBuf path{};
  // Entry 0 holds the count of indexes: rows[2] is child 2 of the root, and cell is child 2 of
  // rows[2]. CellByList reads the same buffer back.
  CellIndexPath(cell, control.Root(), path);
  EXPECT_EQ(path[0], 2);
  EXPECT_EQ(path[1], 2);
  EXPECT_EQ(path[2], 2);
  EXPECT_EQ(control.Root()->CellByList(path), cell);
  CellIndexPath(cell, cell, path);
  EXPECT_EQ(path[0], 0);
  // An ancestor that is not above the cell: the walk ends at the top.
  CellIndexPath(cell, rows[0], path);
  EXPECT_EQ(path[0], 2);
}

TEST(CellPaths, DeepTreesKeepThePathWithinItsBuffer) {
  TRecordingControl control;
  control.Root()->SetHeight(100000);
  TCell* c = control.Root();
  for (int depth = 0; depth < 200; ++depth) c = c->AddCell(1000);
  TChildBuf path{};
  CellIndexPath(c, control.Root(), path);
  // The path is cut at kMaxChildPath entries; each one is 1, because each new cell is the second
  // child of its parent.
  EXPECT_EQ(path[0], kMaxChildPath);
  for (int i = 1; i <= kMaxChildPath; ++i) EXPECT_EQ(path[static_cast<std::size_t>(i)], 1);
}

TEST(GlobalCellContainer, IsMadeOnlyOnRequestAndRegistersRoots) {
  FreeGlobalCellContainer();
  EXPECT_EQ(GlobalCellContainer(false), nullptr);
  {
    TRecordingControl control;
    // Making a control alone does not create the container.
    EXPECT_EQ(GlobalCellContainer(false), nullptr);  // nothing asked for it
  }
  TGlobalCellContainer* container = GlobalCellContainer(true);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(GlobalCellContainer(true), container);
  {
    TRecordingControl first;
    TRecordingControl second;
    EXPECT_EQ(container->Count(), 2);
    EXPECT_EQ(first.Root()->Name(), u"Root");
    // A second root is named Root1, and lookups ignore letter case.
    EXPECT_EQ(second.Root()->Name(), u"Root1");
    EXPECT_EQ(container->GetList(u"root1"), second.CellList());
    EXPECT_EQ(container->GetIndexList(0), first.CellList());
    EXPECT_THROW(container->GetIndexList(5), Exception);
    EXPECT_EQ(container->UniqueRootName(u""), u"Root");
    // Root and Root1 are taken, so the next free name is Root2.
    EXPECT_EQ(container->UniqueRootName(u"Root"), u"Root2");
    first.Root()->SetName(u"Main");
    EXPECT_EQ(container->GetList(u"Main"), first.CellList());
    // Renaming a root moves its list to the new name and frees the old one.
    EXPECT_EQ(container->GetList(u"Root"), nullptr);

    std::vector<TStringList*> changed;
    container->OnListChange = [&](TStringList* list) { changed.push_back(list); };
    container->RegisterList(second.CellList(), true);
    // Registering a list fires OnListChange once; renaming its root fires it again.
    EXPECT_EQ(changed.size(), 1u);
    second.Root()->SetName(u"Other");
    EXPECT_GT(changed.size(), 1u);
    container->RegisterList(second.CellList(), false);
    container->RegisterList(nullptr, true);
    // The handler captures a local vector, so it is cleared before that vector goes out of scope.
    container->OnListChange = nullptr;
  }
  // Destroying the controls removes their lists.
  EXPECT_EQ(container->Count(), 0);
  FreeGlobalCellContainer();
  EXPECT_EQ(GlobalCellContainer(false), nullptr);
}

}  // namespace
}  // namespace tabrix
