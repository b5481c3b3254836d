// Cells keep the edges they worked out until the geometry of their document
// changes. After each kind of change every cell must read as the same
// document read afresh, with nothing kept.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordingControl.h"
#include "document/Cell.h"
#include "document/Root.h"
#include "platform/vcl/system/Streams.h"
#include "platform/vcl/system/Types.h"

namespace tabrix {
namespace {

using test::MakeRows;
using test::TRecordingControl;

// Root rows 0..3; rows 1 and 2 split in three columns, the middle column of
// row 1 split again in two rows. Every cell has read its edges once.
struct TKeptEdgesDoc {
  TRecordingControl control;
  TRoot* root = control.Root();
  std::vector<TCell*> rows;

  TKeptEdgesDoc() {
    root->SetWidth(400);
    root->SetHeight(300);
    rows = MakeRows(root, {0, 40, 120, 200});
    for (TCell* row : {rows[1], rows[2]}) {
      row->AddCell(100);
      row->AddCell(250);
    }
    Middle()->AddCell(30);
    Edges();
  }
  TCell* Middle() { return rows[1]->FirstCell()->NextCell(); }
  std::vector<TRect> Edges() {
    std::vector<TRect> edges;
    // The root of the document as it is now: reading replaces it.
    control.Root()->ForEach([&edges](TCell* c) { edges.push_back(c->Bounds()); });
    return edges;
  }
  // The edges as a document with nothing kept reads them.
  std::vector<TRect> FreshEdges() {
    control.ForgetGeometry();
    return Edges();
  }
};

TEST(KeptEdges, EveryChangeOfGeometryIsSeen) {
  struct TCase {
    const char* Name;
    std::function<void(TKeptEdgesDoc&)> Change;
  };
  const std::vector<TCase> cases = {
      {"offset", [](TKeptEdgesDoc& d) { d.rows[2]->SetOffset(150); }},
      {"height moving the rows below", [](TKeptEdgesDoc& d) { d.rows[1]->SetHeight(120); }},
      {"width moving the columns after", [](TKeptEdgesDoc& d) { d.Middle()->SetWidth(60); }},
      {"raw offset", [](TKeptEdgesDoc& d) { d.rows[3]->SetSelfOffset(210); }},
      {"split", [](TKeptEdgesDoc& d) { d.rows[0]->Split(4); }},
      {"cell added", [](TKeptEdgesDoc& d) { d.rows[2]->AddCell(180); }},
      {"cell deleted", [](TKeptEdgesDoc& d) { d.rows[2]->FirstCell()->DeleteCell(true); }},
      {"last but one child removed, the grandchildren move up",
       [](TKeptEdgesDoc& d) {
         d.rows[1]->LastCell()->DeleteCell(true);
         d.rows[1]->FirstCell()->DeleteCell(true);
       }},
      {"cell replicated", [](TKeptEdgesDoc& d) { d.rows[1]->Replicate(); }},
      {"cell put in another's place",
       [](TKeptEdgesDoc& d) {
         std::unique_ptr<TCell> detached;
         d.rows[2]->LastCell()->ExtractCell(false, &detached);
         d.rows[1]->ReplaceCell(d.rows[1]->LastCell(), detached, TSize(90, 70));
       }},
      {"orientation", [](TKeptEdgesDoc& d) { d.rows[2]->SetOrientation(coVertical); }},
      {"data cell with records",
       [](TKeptEdgesDoc& d) {
         d.rows[2]->SetBrowseType(btDown);
         d.rows[2]->SetRecordSize(20);
       }},
      {"draw record",
       [](TKeptEdgesDoc& d) {
         d.rows[2]->SetBrowseType(btDown);
         d.rows[2]->SetRecordSize(20);
         d.Edges();
         d.rows[2]->SetDrawRecord(2);
       }},
      {"scale", [](TKeptEdgesDoc& d) { d.control.SetScale(3, 2); }},
      {"root bounds", [](TKeptEdgesDoc& d) { d.root->SetBounds(10, 20, 500, 420); }},
      {"root width", [](TKeptEdgesDoc& d) { d.root->SetWidth(350); }},
      {"scroll point", [](TKeptEdgesDoc& d) { d.root->SetScrollPoint(TPoint(7, 30)); }},
      {"edge dragged", [](TKeptEdgesDoc& d) { d.rows[2]->SizeToPoint(0, 130); }},
      {"document read again",
       [](TKeptEdgesDoc& d) {
         TStringStream stream;
         d.control.SaveToStream(&stream);
         stream.SetPosition(0);
         d.control.LoadFromStream(&stream);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TKeptEdgesDoc doc;
    c.Change(doc);
    const std::vector<TRect> kept = doc.Edges();
    EXPECT_EQ(kept, doc.FreshEdges());
  }
}

}  // namespace
}  // namespace tabrix
