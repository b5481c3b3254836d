#pragma once
// The stamps of an envelope: one TStamp per child node of the envelope's
// root, in child order, filled from the child's attributes. The list owns
// its stamps; dropping it frees them.

#include <memory>
#include <vector>

#include "frontend/Stamp.h"

namespace tabrix {

class TCanvas;
class TXMLNodes;

using TStampList = std::vector<std::unique_ptr<TStamp>>;

// One stamp per child of `root`. Attributes read (missing or non-numeric
// ones read as 0, which the stamp's setters ignore, so the default stays):
// "HeaderText", "FooterText", the child node "Rows" (copied), "Opacity" (its
// low byte), "FontName", "FontSize", "FontBold", "Color", "Width",
// "PenWidth", "X", "Y". The child's own name is not looked at.
TStampList ReadStamps(TXMLNodes& root);

// Draws every stamp onto `canvas` in list order.
void DrawStamps(const TStampList& stamps, TCanvas* canvas);

}  // namespace tabrix
