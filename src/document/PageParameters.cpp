/*
 * Holds a document's margins and one 16-bit info word that carries the orientation bit and the
 * print-option bits. Every setter except SetParams marks the owning control modified. PrintOptions
 * and SetPrintOptions translate between the set's ordinals and the stored bit positions through
 * kOptionBits. GetParams and SetParams copy the fields to and from the stored record.
 */
#include "document/PageParameters.h"

#include <array>

#include "document/CustomCellControl.h"

namespace tabrix {

namespace {

// The word bit of each option, by ordinal.
constexpr std::array<std::uint16_t, 7> kOptionBits = {
    1u << 2,  // poFirstPageHeader
    1u << 3,  // poLastPageFooter
    1u << 0,  // poHeader
    1u << 1,  // poFooter
    1u << 5,  // poNotLastPageHeader
    1u << 6,  // poNotFirstPageFooter
    1u << 7,  // poJoinFooter
};
// Bits 0-3 and 5-7, the seven option bits; bit 4, the landscape bit, and bits 8-15 fall outside
// it.
constexpr std::uint16_t kAllOptionBits = 0xEF;

}  // namespace

TPageParameters::TPageParameters(TCustomCellControl* control) : FCellControl(control) {}

void TPageParameters::Changed() {
  if (FCellControl) FCellControl->SetModified(true);
}

void TPageParameters::SetLeftBorder(std::int32_t value) {
  FLeftBorder = value;
  Changed();
}
void TPageParameters::SetRightBorder(std::int32_t value) {
  FRightBorder = value;
  Changed();
}
void TPageParameters::SetTopBorder(std::int32_t value) {
  FTopBorder = value;
  Changed();
}
void TPageParameters::SetBottomBorder(std::int32_t value) {
  FBottomBorder = value;
  Changed();
}

TPrinterOrientation TPageParameters::Orientation() const {
  return (FInfo & kPageInfoLandscape) ? poLandscape : poPortrait;
}

void TPageParameters::SetOrientation(TPrinterOrientation value) {
  if (value == poLandscape)
    FInfo = static_cast<std::uint16_t>(FInfo | kPageInfoLandscape);
  else
    FInfo = static_cast<std::uint16_t>(FInfo & ~kPageInfoLandscape);
  Changed();
}

TPrintOptions TPageParameters::PrintOptions() const {
  unsigned bits = 0;
  for (std::size_t i = 0; i < kOptionBits.size(); ++i)
    if (FInfo & kOptionBits[i]) bits |= 1u << i;
  return TPrintOptions::FromBits(bits);
}

void TPageParameters::SetPrintOptions(TPrintOptions value) {
  // Clears only the option bits first, so the landscape bit and bits 8-15 survive.
  std::uint16_t info = static_cast<std::uint16_t>(FInfo & ~kAllOptionBits);
  for (std::size_t i = 0; i < kOptionBits.size(); ++i)
    if (value.Contains(static_cast<TPrintOption>(i))) info = static_cast<std::uint16_t>(info | kOptionBits[i]);
  FInfo = info;
  Changed();
}

TPageParametersRec TPageParameters::GetParams() const {
  TPageParametersRec r;
  r.LeftBorder = FLeftBorder;
  r.RightBorder = FRightBorder;
  r.TopBorder = FTopBorder;
  r.BottomBorder = FBottomBorder;
  r.Info = FInfo;
  return r;
}

// The record's Padding is not copied, and Changed is not called.
void TPageParameters::SetParams(const TPageParametersRec& params) {
  FLeftBorder = params.LeftBorder;
  FRightBorder = params.RightBorder;
  FTopBorder = params.TopBorder;
  FBottomBorder = params.BottomBorder;
  FInfo = params.Info;
}

}  // namespace tabrix
