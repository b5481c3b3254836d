#pragma once
// TDeviceContext: the object behind an HDC. It holds all GDI state; the GDI
// functions (platform/win/gdi/Gdi*.cpp, platform/win/text/GdiText.cpp) are the only code that changes it, and
// they forward every call to the DC's back end (platform/win/gdi/DcBackend.h).
//
// Kinds of DC:
//   - the screen DC (GetDC(0)): measures at the screen's pixels per inch
//     (96 without a desktop; ScreenMetrics.h), draws nothing;
//   - memory DCs (CreateCompatibleDC): draw with cairo into the selected
//     bitmap, a 1 x 1 monochrome bitmap until the caller selects another;
//   - metafile DCs: made by the metafile recorder with CreateDeviceContext.
//
// Coordinates: logical -> (world transform, GM_ADVANCED only) -> page space
// -> (window/viewport mapping) -> device pixels. Clip and meta regions are
// kept in device pixels, the path in device units with fractions.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win/WinTypes.h"
#include "platform/win/gdi/DcBackend.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/gdi/GdiPath.h"
#include "platform/win/gdi/GdiRegion.h"

namespace tabrix {

class TRealizedFont;

// The device capabilities a DC answers in GetDeviceCaps.
struct TDeviceCaps {
  int Technology = DT_RASDISPLAY;
  int HorzSizeMm = 508;
  int VertSizeMm = 381;
  int HorzRes = 1920;
  int VertRes = 1440;
  int LogPixelsX = 96;
  int LogPixelsY = 96;
  int BitsPixel = 32;
  int Planes = 1;
  int PhysicalWidth = 0;  // printers only
  int PhysicalHeight = 0;
  int PhysicalOffsetX = 0;
  int PhysicalOffsetY = 0;

  // The value for a GetDeviceCaps index (0 for unknown indexes).
  int Get(int index) const;
  // The caps of the screen (ScreenMetrics.h): its size in pixels and
  // millimetres, its pixels per inch.
  static TDeviceCaps Screen();
};

// Everything SaveDC saves.
struct TDcState {
  // Selected objects: handle and a reference that keeps the object alive
  // while selected (even after DeleteObject on the handle).
  HPEN PenHandle;
  std::shared_ptr<TGdiPen> Pen;
  HBRUSH BrushHandle;
  std::shared_ptr<TGdiBrush> Brush;
  HFONT FontHandle;
  std::shared_ptr<TGdiFont> Font;
  HBITMAP BitmapHandle;
  std::shared_ptr<TGdiBitmap> Bitmap;
  HPALETTE PaletteHandle;
  std::shared_ptr<TGdiPalette> Palette;

  COLORREF TextColor = RGB(0, 0, 0);
  COLORREF BkColor = RGB(255, 255, 255);
  COLORREF DcBrushColor = RGB(255, 255, 255);
  int BkMode = OPAQUE;
  UINT TextAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  int CharExtra = 0;
  int BreakExtra = 0;
  int BreakCount = 0;
  int Rop2 = R2_COPYPEN;
  int PolyFillMode = ALTERNATE;
  int StretchBltMode = BLACKONWHITE;
  int ArcDirection = AD_COUNTERCLOCKWISE;
  FLOAT MiterLimit = 10.0f;
  POINT BrushOrg;
  DWORD MapperFlags = 0;

  int MapMode = MM_TEXT;
  POINT WindowOrg;
  SIZE WindowExt{1, 1};
  POINT ViewportOrg;
  SIZE ViewportExt{1, 1};
  int GraphicsMode = GM_COMPATIBLE;
  XFORM WorldTransform;

  // Device pixels; empty optional = no clipping (the whole device).
  std::optional<TRegion> ClipRegion;
  std::optional<TRegion> MetaRegion;

  POINT CurrentPosition;  // logical units

  // Path: InPath while a BeginPath bracket is open; HasPath once EndPath
  // closed it (until it is used or aborted).
  bool InPath = false;
  bool HasPath = false;
  TGdiPath Path;
};

class TDeviceContext final : public TGdiObject {
 public:
  // `objectType`: OBJ_DC (screen), OBJ_MEMDC or OBJ_ENHMETADC.
  TDeviceContext(std::unique_ptr<TDcBackend> backend, DWORD objectType, const TDeviceCaps& caps);
  ~TDeviceContext() override;

  DWORD ObjectType() const override { return FObjectType; }
  HDC Handle() const { return HDC::FromId(HandleId()); }

  const TDcState& State() const { return FState; }
  // For the GDI functions only: everyone else reads State().
  TDcState& MutableState() { return FState; }
  std::vector<TDcState>& SaveStack() { return FSaved; }
  const std::vector<TDcState>& SaveStack() const { return FSaved; }

  TDcBackend& Backend() { return *FBackend; }
  const TDcBackend& Backend() const { return *FBackend; }
  const TDeviceCaps& Caps() const { return FCaps; }
  void SetCaps(const TDeviceCaps& caps) { FCaps = caps; }
  // GetDeviceCaps: the back end's answer, else the caps.
  int DeviceCaps(int index) const;

  // Transforms. DeviceTransform = world (GM_ADVANCED) then page.
  XFORM PageTransform() const;
  XFORM DeviceTransform() const;
  void LogicalToDevice(double& x, double& y) const;
  void DeviceToLogical(double& x, double& y) const;
  // Device pixels -> logical units of a length along x or y (absolute values).
  double DeviceToLogicalLengthX(double d) const;
  double DeviceToLogicalLengthY(double d) const;
  double LogicalToDeviceLengthX(double d) const;
  double LogicalToDeviceLengthY(double d) const;

  // The device extent of the DC's surface: the selected bitmap's size for
  // memory DCs, the caps' resolution otherwise.
  RECT DeviceBounds() const;
  // The effective clip in device pixels: DeviceBounds() intersected with the
  // clip and meta regions.
  TRegion EffectiveClip() const;

  // The selected font realised at this DC's resolution and transform
  // (cached until the font or the mapping changes). Never null: a DC always
  // has a font.
  const TRealizedFont& Font() const;
  void InvalidateFont() const {
    FRealized.reset();
    FRealizedKey = {};
  }

 private:
  std::unique_ptr<TDcBackend> FBackend;
  DWORD FObjectType;
  TDeviceCaps FCaps;
  TDcState FState;
  std::vector<TDcState> FSaved;
  mutable std::shared_ptr<const TRealizedFont> FRealized;
  struct TRealizedKey {
    std::uint32_t FontId = 0;
    double Scale = 0;
    double ScaleX = 0;
    int Dpi = 0;
  };
  mutable TRealizedKey FRealizedKey;
};

// Makes a DC with `backend`, registered in the handle table. It measures
// like `reference` (its caps are copied; the screen when 0). `objectType` as
// for TDeviceContext. The DC starts with the stock black pen, white brush,
// system font and default palette selected, and a 1 x 1 monochrome bitmap for
// OBJ_MEMDC. Calls backend->Attached(). Delete it with DeleteDC.
HDC CreateDeviceContext(std::unique_ptr<TDcBackend> backend, HDC reference, DWORD objectType = OBJ_ENHMETADC);
// The DC behind `dc`, or null when the handle is not a live DC.
TDeviceContext* DeviceContextFromHandle(HDC dc);
// Calls backend->Detaching() and removes the DC from the handle table (the
// metafile recorder's close uses it; DeleteDC does the same).
BOOL DestroyDeviceContext(HDC dc);
// The stock 1 x 1 monochrome bitmap every memory DC starts with.
HBITMAP DefaultMemoryBitmap();
// Every live DC (ObjectDeleted notifications).
std::vector<std::shared_ptr<TDeviceContext>> LiveDeviceContexts();
// Calls `visit` for every live DC, each kept alive during its call, without
// building a list: DeleteObject notifies every DC, and documents delete an
// object for nearly every cell they draw.
void ForEachLiveDeviceContext(const std::function<void(TDeviceContext&)>& visit);

}  // namespace tabrix
