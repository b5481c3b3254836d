#pragma once
// TPageParameters: the page settings that travel with a document: margins in
// millimetres, the orientation and the header/footer print options. The
// orientation and the options share one 16-bit word whose bit layout is part
// of the stored 20-byte record.

#include <cstdint>

#include "platform/base/Set.h"
#include "platform/vcl/printers/PrinterTypes.h"
#include "platform/vcl/system/Persistent.h"

namespace tabrix {

class TCustomCellControl;

// Ordinals of the set; they differ from the bits of the stored word.
enum TPrintOption : std::uint8_t {
  poFirstPageHeader = 0,
  poLastPageFooter = 1,
  poHeader = 2,
  poFooter = 3,
  poNotLastPageHeader = 4,
  poNotFirstPageFooter = 5,
  poJoinFooter = 6,
};

using TPrintOptions = TSet<TPrintOption, 7>;

// The stored record: four signed 32-bit margins, the 16-bit word, 2 bytes of
// padding (20 bytes in all).
struct TPageParametersRec {
  std::int32_t LeftBorder = 0;
  std::int32_t RightBorder = 0;
  std::int32_t TopBorder = 0;
  std::int32_t BottomBorder = 0;
  std::uint16_t Info = 0;
  std::uint16_t Padding = 0;
};
static_assert(sizeof(TPageParametersRec) == 20);

// The landscape bit of the word.
constexpr std::uint16_t kPageInfoLandscape = 1u << 4;

class TPageParameters : public TPersistent {
 public:
  // `control` (not owned) is told Modified by every setter but SetParams;
  // may be null.
  explicit TPageParameters(TCustomCellControl* control);

  std::int32_t LeftBorder() const { return FLeftBorder; }
  std::int32_t RightBorder() const { return FRightBorder; }
  std::int32_t TopBorder() const { return FTopBorder; }
  std::int32_t BottomBorder() const { return FBottomBorder; }
  // Stored as given (negative margins too).
  void SetLeftBorder(std::int32_t value);
  void SetRightBorder(std::int32_t value);
  void SetTopBorder(std::int32_t value);
  void SetBottomBorder(std::int32_t value);

  TPrinterOrientation Orientation() const;
  void SetOrientation(TPrinterOrientation value);
  TPrintOptions PrintOptions() const;
  // Writes the seven option bits only; the orientation and bits 8-15 stay.
  void SetPrintOptions(TPrintOptions value);

  std::uint16_t Info() const { return FInfo; }
  TPageParametersRec GetParams() const;
  // Takes the record as it stands (bits 8-15 kept); Modified is not touched.
  void SetParams(const TPageParametersRec& params);

 private:
  void Changed();

  TCustomCellControl* FCellControl;
  std::int32_t FLeftBorder = 0;
  std::int32_t FRightBorder = 0;
  std::int32_t FTopBorder = 0;
  std::int32_t FBottomBorder = 0;
  std::uint16_t FInfo = 0;
};

}  // namespace tabrix
