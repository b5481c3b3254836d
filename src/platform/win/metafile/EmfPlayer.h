#pragma once
// TEmfPlayer: replays decoded metafile records onto a device context through
// the public GDI functions, so that the same player serves bitmap DCs
// (raster pages) and recording DCs (pictures inside pages).
//
// Mapping: the metafile's own coordinate state (map mode, window and
// viewport, world transform) is kept here and never set on the target DC as
// it is. The target gets the whole mapping in one piece: metafile logical
// units -> metafile device pixels -> the frame mapped onto the destination
// rectangle (target logical units) -> the target's device pixels as they
// were before playing.
// A frame that converts to the destination size within half a pixel plays
// 1:1, so that a page recorded and played at its own size keeps its pixels.
//
// Time: rasterising costs in proportion to a shape's size, not to what of it
// is visible, so on a raster target (a memory DC) shapes are first cut to
// the surface and a margin, in device pixels: rectangles, fills, lines and
// polygons exactly (what is cut lies outside the surface), curves, text,
// gradients and pictures that reach more than kMaxOverhang pixels beyond the
// surface are not drawn at all; no page holds them.
//
// Safety: records arrive decoded by DecodeEmfRecord (every count and offset
// checked). Object indexes outside the header's handle count, bitmaps whose
// header does not match their bits, and DC save levels the metafile did not
// make are ignored. The target DC is saved at Begin and restored at End, and
// every object the metafile created is deleted at End.

#include <vector>

#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/metafile/EmfReader.h"

namespace tabrix {

class TEmfPlayer {
 public:
  // `dc` may be 0 (nothing is played); `rect` in logical units of `dc`.
  TEmfPlayer(HDC dc, const TEmfHeaderData& header, const RECT* rect);
  ~TEmfPlayer();
  TEmfPlayer(const TEmfPlayer&) = delete;
  TEmfPlayer& operator=(const TEmfPlayer&) = delete;

  HANDLETABLE* Table() { return &FTable; }
  int HandleCount() const { return static_cast<int>(FObjects.size()); }
  // Plays one record; false for an invalid record or without a DC.
  bool Play(const TEmfRecord& record);

 private:
  struct TMapState {
    int mapMode = MM_TEXT;
    POINT windowOrg;
    SIZE windowExt{1, 1};
    POINT viewportOrg;
    SIZE viewportExt{1, 1};
    XFORM world;
  };
  template <class T>
  friend struct TEmfPlayHandler;

  void Begin();
  void End();
  void ApplyTransform();
  XFORM PageTransform() const;
  void SetMapMode(int mode);
  void SetObject(DWORD index, HGDIOBJ object);
  HGDIOBJ Object(DWORD index) const;
  HRGN MakeRegion(const std::vector<TEmfRect>& rects, const XFORM* xform) const;

  // ---- cutting to the surface (EmfPlayerCut.cpp)
  enum class TFit { Inside, Outside, Beyond };
  bool Cutting() const;
  RECT Window() const;
  RECT DeviceBox(const POINT* points, std::size_t count) const;
  TFit Fit(const RECT& deviceBox) const;
  bool TooFar(const RECT& deviceBox) const;
  bool TooFar(const POINT* points, std::size_t count) const;
  POINT ToLogical(double x, double y) const;
  RECT CutRect(const RECT& logical) const;       // the part inside the window, logical units
  void Line(int x, int y);                       // LineTo, cut
  void Lines(const std::vector<POINT>& points);  // a polyline, cut; the current position kept
  void Polygons(const std::vector<POINT>& points, const std::vector<INT>& counts);

  // Handlers by decoded layout (EmfPlayer.cpp).
  void On(const TEmfRecord& r, const TEmfValueData& d);
  void On(const TEmfRecord& r, const TEmfEmptyData& d);
  void On(const TEmfRecord& r, const TEmfPointData& d);
  void On(const TEmfRecord& r, const TEmfSizeData& d);
  void On(const TEmfRecord& r, const TEmfScaleData& d);
  void On(const TEmfRecord& r, const TEmfRectData& d);
  void On(const TEmfRecord& r, const TEmfRoundRectData& d);
  void On(const TEmfRecord& r, const TEmfArcData& d);
  void On(const TEmfRecord& r, const TEmfAngleArcData& d);
  void On(const TEmfRecord& r, const TEmfXFormData& d);
  void On(const TEmfRecord& r, const TEmfPolyData& d);
  void On(const TEmfRecord& r, const TEmfPolyPolyData& d);
  void On(const TEmfRecord& r, const TEmfPixelData& d);
  void On(const TEmfRecord& r, const TEmfPenData& d);
  void On(const TEmfRecord& r, const TEmfBrushData& d);
  void On(const TEmfRecord& r, const TEmfFontData& d);
  void On(const TEmfRecord& r, const TEmfCommentData& d);
  void On(const TEmfRecord& r, const TEmfRegionData& d);
  void On(const TEmfRecord& r, const TEmfBltData& d);
  void On(const TEmfRecord& r, const TEmfTextData& d);
  void On(const TEmfRecord& r, const TEmfGradientData& d);
  template <class T>
  void On(const TEmfRecord&, const T&) {}  // header, EOF, palettes, unknown records

  HDC FDc;
  TEmfHeaderData FHeader;
  std::vector<HGDIOBJ> FObjects;  // index 0: the metafile itself (null)
  HANDLETABLE FTable;
  TMapState FMap;
  std::vector<TMapState> FMapStack;
  XFORM FFrameToRect;  // metafile device pixels -> target logical units
  XFORM FBaseDevice;   // the target's logical -> device transform before playing
  XFORM FFull;         // metafile logical units -> target device pixels, as set
  RECT FSurface{};     // the raster target's pixels
  bool FRaster = false;
  int FBaseLevel = 0;  // the target's save level made by Begin
  bool FActive = false;
};

}  // namespace tabrix
