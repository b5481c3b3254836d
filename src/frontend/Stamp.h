#pragma once
// TStamp: a framed block of text (an optional header line, rows that pair a
// name with a value, an optional footer line) that envelope conversions
// draw semi-transparently onto raster pages.
//
// The stamp renders itself once, on the first read of Bitmap(), into a
// 32-bit bitmap with premultiplied alpha in which every white pixel is fully
// transparent and every other pixel has the stamp's opacity. Properties set
// after that do not render it again. Setters silently ignore the values
// they reject (listed with each), so a missing envelope attribute (read as
// 0) keeps the default.
//
// Sizes come from envelope files: width, pen width and font size have
// upper bounds too, texts are laid out up to kMaxStampTextLength units, and
// the rendered bitmap never grows beyond kMaxStampHeight pixels (rows that
// would start below it are left out), so that no file can make the stamp
// overflow its arithmetic or allocate a huge bitmap.

#include <cstddef>
#include <memory>

#include "foundation/XMLNodes.h"
#include "frontend/Limits.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/system/Persistent.h"
#include "platform/vcl/system/Types.h"

namespace tabrix {

class TCanvas;

class TStamp : public TObject {
 public:
  // Width 200, opacity 180, position (10, 10), blue pen of width 1, blue
  // non-antialiased Arial of 8 points.
  TStamp();
  ~TStamp() override;
  TStamp(const TStamp&) = delete;
  TStamp& operator=(const TStamp&) = delete;

  const UnicodeString& HeaderText() const { return FHeaderText; }
  void SetHeaderText(const UnicodeString& value) { FHeaderText = value; }
  const UnicodeString& FooterText() const { return FFooterText; }
  void SetFooterText(const UnicodeString& value) { FFooterText = value; }

  // The rows: its attributes ("name=value") in order; its child named by the
  // 1-based row number may carry "FillColor" and "TextColor" for that row.
  // Owned by the stamp.
  TXMLNodes* Rows() { return FRows.get(); }

  // Renders on the first call.
  TBitmap* Bitmap();
  bool Painted() const { return FPainted; }

  // Pen and font colour; 0 (black) and white are ignored.
  TColor Color();
  void SetColor(TColor value);
  // An empty name is ignored.
  UnicodeString FontName();
  void SetFontName(const UnicodeString& value);
  bool FontBold();
  void SetFontBold(bool value);
  // Points; values below 1 or above kMaxStampFontSize are ignored.
  int FontSize();
  void SetFontSize(int value);
  // Values below 1 or above kMaxStampPenWidth are ignored; a width above 1
  // moves the working rectangle's top-left corner to (1, 1).
  int PenWidth();
  void SetPenWidth(int value);
  // The text width in pixels; values below 1 or above kMaxStampWidth are ignored.
  int Width() const { return FRect.Width(); }
  void SetWidth(int value);
  // Alpha of every non-white pixel; 0 is ignored.
  Byte Opacity() const { return FOpacity; }
  void SetOpacity(Byte value);
  // Top-left corner on the page in 96-dpi units; values below 1 are ignored.
  int X() const { return FLocation.X; }
  void SetX(int value);
  int Y() const { return FLocation.Y; }
  void SetY(int value);

  // Blends the stamp onto `canvas` at its position scaled to the canvas's
  // resolution; nothing for nullptr.
  void Draw(TCanvas* canvas);

 private:
  void Render();
  TCanvas* Canvas() { return FBitmap->Canvas(); }

  TRect FRect{0, 0, 200, 8};
  std::unique_ptr<TBitmap> FBitmap;
  bool FPainted = false;
  UnicodeString FFooterText;
  UnicodeString FHeaderText;
  std::unique_ptr<TXMLNodes> FRows;
  Byte FOpacity = 180;
  TPoint FLocation{10, 10};
};

}  // namespace tabrix
