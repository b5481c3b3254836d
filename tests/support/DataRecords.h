#pragma once
// Turns a cell into a data table of `records` records, one record `height`
// high, with two fields side by side: "Name" (`nameWidth` wide, showing
// "n<record>") and "Other" (showing "o<record>" when `otherText` is set).
// The first record is left current.

#include <string>

#include "document/Cell.h"
#include "document/Cluster.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix::testing {

inline void MakeDataRecords(TCell* data, int records, int height, int nameWidth, bool otherText = false) {
  data->SetVertical(false);
  data->AddCell(nameWidth);
  data->FirstCell()->SetName(u"Name");
  data->LastCell()->SetName(u"Other");
  data->SetBrowseType(btDown);
  data->SetRecordSize(height);
  for (int r = 0; r < records; ++r) {
    data->Cluster()->SetRecordIndex(r);
    data->FirstCell()->Cluster()->SetText(Utf8ToUtf16("n" + std::to_string(r)));
    if (otherText) data->LastCell()->Cluster()->SetText(Utf8ToUtf16("o" + std::to_string(r)));
  }
  data->SetRecordIndex(0);
}

}  // namespace tabrix::testing
