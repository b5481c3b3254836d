/*
 * Builds an envelope's stamps from its XML tree. ReadStamps makes one default TStamp per child of
 * the root, in order, and FillStamp passes that child's attributes to the stamp's setters. The
 * setters ignore values they reject.
 */
#include "frontend/EnvelopeStamps.h"

#include <cstdint>

#include "foundation/XMLNodes.h"

namespace tabrix {

namespace {

// Envelope numbers are 64-bit; the stamp's properties keep the low 32 bits,
// as an assignment to a 32-bit integer would.
int Low32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

void FillStamp(TStamp& stamp, TXMLNodes& node) {
  stamp.SetHeaderText(node.Values(u"HeaderText"));
  stamp.SetFooterText(node.Values(u"FooterText"));
  if (TXMLNodes* rows = node.NodeByName("Rows", false)) stamp.Rows()->AssignXNodes(rows->Interface(), true);
  // Only the low byte is kept, so 300 becomes 44, and 256 becomes 0, which SetOpacity ignores.
  stamp.SetOpacity(static_cast<Byte>(static_cast<std::uint64_t>(node.GetIntVal("Opacity")) & 0xFFu));
  stamp.SetFontName(node.Values(u"FontName"));
  stamp.SetFontSize(Low32(node.GetIntVal("FontSize")));
  stamp.SetFontBold(node.GetBoolVal("FontBold"));
  stamp.SetColor(static_cast<TColor>(Low32(node.GetIntVal("Color"))));
  stamp.SetWidth(Low32(node.GetIntVal("Width")));
  stamp.SetPenWidth(Low32(node.GetIntVal("PenWidth")));
  stamp.SetX(Low32(node.GetIntVal("X")));
  stamp.SetY(Low32(node.GetIntVal("Y")));
}

}  // namespace

TStampList ReadStamps(TXMLNodes& root) {
  TStampList stamps;
  const int count = root.NodeCount();
  stamps.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    TXMLNodes* child = root.GetNode(i);
    auto stamp = std::make_unique<TStamp>();
    // A null child still gets a default stamp, so the list keeps one entry per child index.
    if (child) FillStamp(*stamp, *child);
    stamps.push_back(std::move(stamp));
  }
  return stamps;
}

void DrawStamps(const TStampList& stamps, TCanvas* canvas) {
  for (const auto& stamp : stamps) stamp->Draw(canvas);
}

}  // namespace tabrix
