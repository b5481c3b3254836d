#pragma once
// TPdfEnum: the replay of one enhanced metafile onto the page canvas. For the
// pdf layer only: other layers replay through TPdfCanvas::RenderMetaFile and
// measure pages with PdfMetaFilePoints.h. It keeps its own model of the
// recorded device context (a stack of saved states), the table of the GDI
// objects the metafile creates, the clip model, the pen and fill state last
// written to the page and the state of the replay itself (its mapping to page
// points, its options, the open path bracket, the fonts it has met), and
// turns each record into canvas operators. The canvas only
// writes them: it keeps no state of any replay.
//
// Records arrive decoded by the platform's bounded reader (EmfReader.h):
// every count and offset was checked against the record's own size there, and
// a record that failed those checks is skipped here. One table maps each
// record type to its handler (PdfMetaFile.cpp); the drawing records live in
// PdfMetaFileDraw.cpp, the text records in PdfMetaFileText.cpp, the
// navigation comments in PdfMetaFileComments.cpp.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/PdfCanvas.h"
#include "pdf/PdfMetaFilePoints.h"
#include "platform/win/gdi/GdiRegion.h"
#include "platform/win/metafile/EmfReader.h"

namespace tabrix {

// The first data byte of a comment the replay acts on. After it, all text
// UTF-8 without terminator, its length given by the record:
//  pgcOutline   one byte outline level, then the title;
//  pgcBookmark  the bookmark name;
//  pgcLink      left, top, right, bottom (32-bit, logical units), then the
//               name of the target bookmark.
enum TPdfGDIComment : std::uint8_t { pgcOutline = 0, pgcBookmark = 1, pgcLink = 2 };

struct TPdfEnumPen {
  bool Null = false;
  TPdfColor Color = 0;
  int Style = 0;
  float Width = 0;  // logical units
};

struct TPdfEnumBrush {
  bool Null = true;
  TPdfColor Color = 0;
  int Style = 0;
};

struct TPdfEnumFont {
  int Angle = 0;  // whole degrees, counter-clockwise
  int Ascent = 0, Descent = 0, CellHeight = 0;
  // The glyphs' width against their height: the font's width (lfWidth)
  // taken against the face's average width at that height; 1 without a width.
  double WidthScale = 1;
  LOGFONTW LogFont;
};

struct TPdfEnumDCState {
  POINT Position;
  bool Moved = false;
  SIZE WinSize{1, 1}, ViewSize{1, 1};
  POINT WinOrg, ViewOrg;
  XFORM WorldTransform;
  TPdfBox MetaRgn, ClipRgn;
  bool ClipRgnNull = true;
  // The meta and clip regions' own shapes, in metafile device units, where
  // a region of several rectangles made them; their boxes above bound them.
  // None: the box is the whole region. No clip region, no clip shape.
  std::optional<TRegion> MetaShape, ClipShape;
  int MappingMode = MM_TEXT;
  int PolyFillMode = ALTERNATE;
  int StretchBltMode = 3;
  int ArcDirection = 1;
  TPdfEnumPen Pen;
  TPdfEnumBrush Brush;
  TPdfColor TextColor = 0;
  int TextAlign = 0;
  int BkMode = OPAQUE;
  TPdfColor BkColor = 0xFFFFFF;
  TPdfEnumFont Font;
};

struct TPdfEnumGdiObject {
  int Kind = 0;  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT; 0 = free
  TPdfEnumPen Pen;
  TPdfEnumBrush Brush;
  TPdfEnumFont Font;
};

// The mapping from metafile logical units to page points, kept in step with
// the recorded state. Window and viewport extents are kept as real numbers; a
// zero extent maps 1:1. The world transform maps world to page space first,
// then the window and viewport map page space to the device, as on the
// platform; rotation and shear terms are dropped.
struct TPdfEnumMapping {
  double FactorX = 1, FactorY = 1;        // |viewport / window| of the mapping mode
  double OffsetXDef = 0, OffsetYDef = 0;  // points from the page's left and top edge
  double WorldFactorX = 1, WorldFactorY = 1, WorldOffsetX = 0, WorldOffsetY = 0;
  double DevScaleX = 1, DevScaleY = 1;  // points per metafile device unit, per axis
  double WinExtX = 1, WinExtY = 1, ViewExtX = 1, ViewExtY = 1;
  double WinOrgX = 0, WinOrgY = 0, ViewOrgX = 0, ViewOrgY = 0;
  double PageHeight = 0;  // points; page y grows upwards from the bottom edge

  double WindowToViewportX(double x) const;
  double WindowToViewportY(double y) const;
  // A logical position in page points, bounded like every operand.
  float MapX(double x) const;
  float MapY(double y) const;
  // A logical length in points (sign kept), horizontally and vertically.
  double LengthX(double l) const;
  double LengthY(double l) const;
  // Outline box of a shape: left/top to right-1/bottom-1, as GDI draws it.
  TPdfRect BoxMapped(const RECT& box, bool normalize) const;
  // Area box of a fill or a clip: the full [left, right) x [top, bottom).
  TPdfBox AreaMapped(const RECT& box) const;
};

// How a replay fits recorded text to its recorded width (see
// TPdfCanvas::RenderMetaFile).
struct TPdfEnumOptions {
  TPdfCanvasRenderMetaFileTextPositioning TextPositioning = tpSetTextJustification;
  // Horizontal scalings (percent) between these two are not written.
  float KerningHScaleBottom = 99.0f;
  float KerningHScaleTop = 101.0f;
  bool DisableTextClipping = false;
};

// What one replay keeps besides its model of the device context.
struct TPdfReplayState {
  TPdfEnumMapping Mapping;
  TPdfEnumOptions Options;
  // A path bracket is open: figures add to the path, the record that ends
  // the bracket paints it.
  bool NewPathPending = false;
  // The face taken for the last font name no installed face has.
  TPdfFaceMemo MissingFace;
  // Text metrics of the logical fonts the metafile created, by the font's
  // bytes: a page names the same few fonts again and again.
  std::map<std::string, TEXTMETRICW> FontMetrics;
};

class TPdfEnum {
 public:
  // Replays `metafile` onto the canvas's current target: one q/Q pair around
  // the whole replay, every q closed even when a record raises. The
  // metafile's top left corner goes `xOff`, `yOff` points from the page's top
  // left corner, its device units at `scale` times their size. Nothing
  // happens for a handle that holds no readable metafile.
  static void Render(TPdfCanvas& canvas, HENHMETAFILE metafile, float scale, float xOff, float yOff,
                     const TPdfEnumOptions& options);

  TPdfEnum(TPdfCanvas& canvas, const TEmfHeaderData& header, float scale, float xOff, float yOff,
           const TPdfEnumOptions& options);

  // Replays one record; records that are not valid are skipped.
  void Play(const TEmfRecord& record);
  // Acts on one comment of the system's own kinds: `data` holds the `len`
  // bytes after the kind byte. Raises EPdfInvalidOperation "GetDoc" when the
  // canvas has no document.
  void HandleComment(int kind, const std::uint8_t* data, std::size_t len);

  TPdfEnumDCState& State() { return FDC.back(); }
  std::size_t SaveLevel() const { return FDC.size() - 1; }

 private:
  using THandler = void (TPdfEnum::*)(const TEmfRecord&);
  struct TDispatch;
  friend struct TDispatch;

  // ---- state records (PdfMetaFile.cpp)
  void OnHeader(const TEmfRecord& r);
  void OnNothing(const TEmfRecord&) {}
  void OnWindowExt(const TEmfRecord& r);
  void OnWindowOrg(const TEmfRecord& r);
  void OnViewportExt(const TEmfRecord& r);
  void OnViewportOrg(const TEmfRecord& r);
  void OnMapMode(const TEmfRecord& r);
  void OnBkMode(const TEmfRecord& r);
  void OnPolyFillMode(const TEmfRecord& r);
  void OnStretchBltMode(const TEmfRecord& r);
  void OnTextAlign(const TEmfRecord& r);
  void OnTextColor(const TEmfRecord& r);
  void OnBkColor(const TEmfRecord& r);
  void OnArcDirection(const TEmfRecord& r);
  void OnSetMetaRgn(const TEmfRecord& r);
  void OnIntersectClipRect(const TEmfRecord& r);
  void OnExtSelectClipRgn(const TEmfRecord& r);
  void OnSaveDC(const TEmfRecord& r);
  void OnRestoreDC(const TEmfRecord& r);
  void OnSetWorldTransform(const TEmfRecord& r);
  void OnModifyWorldTransform(const TEmfRecord& r);
  void OnSelectObject(const TEmfRecord& r);
  void OnCreatePen(const TEmfRecord& r);
  void OnCreateBrush(const TEmfRecord& r);
  void OnDeleteObject(const TEmfRecord& r);
  // ---- block transfers (PdfMetaFileBitmaps.cpp)
  // Bitmaps go to the document's image store; a transfer without a bitmap
  // that copies the brush is a rectangle fill.
  void OnBitmap(const TEmfRecord& r);
  // ---- comments (PdfMetaFileComments.cpp)
  // The system's own comments (TPdfGDIComment) become outline entries,
  // bookmarks and links at the current position; every other comment is
  // ignored.
  void OnComment(const TEmfRecord& r);
  // Draws the source rectangle (xs, ys, ws, hs; DIB pixels after
  // `xSrcTransform`) of `dib` into the destination rectangle (logical
  // units; a destination mirrored on the page draws the picture mirrored).
  // `bottomUpSource`: ys counts from the bitmap's last row, as STRETCHDIBITS
  // counts it. `transparent` is a colour or 0xFFFFFFFF for none.
  void DrawBitmap(int xs, int ys, int ws, int hs, int xd, int yd, int wd, int hd, const TEmfDib& dib,
                  const TEmfXForm* xSrcTransform, DWORD rop, DWORD transparent, bool bottomUpSource);

  // ---- drawing records (PdfMetaFileDraw.cpp)
  void OnMoveTo(const TEmfRecord& r);
  void OnLineTo(const TEmfRecord& r);
  void OnPolyBezier(const TEmfRecord& r);
  void OnPolyBezierTo(const TEmfRecord& r);
  void OnPolyLineTo(const TEmfRecord& r);
  void OnPolygon(const TEmfRecord& r);
  void OnPolyline(const TEmfRecord& r);
  void OnPolyPoly(const TEmfRecord& r);
  void OnPolyDraw(const TEmfRecord& r);
  void OnEllipse(const TEmfRecord& r);
  void OnRectangle(const TEmfRecord& r);
  void OnRoundRect(const TEmfRecord& r);
  void OnSetPixel(const TEmfRecord& r);
  void OnMiterLimit(const TEmfRecord& r);
  void OnBeginPath(const TEmfRecord& r);
  void OnEndPath(const TEmfRecord& r);
  void OnCloseFigure(const TEmfRecord& r);
  void OnFillPath(const TEmfRecord& r);
  void OnStrokeAndFillPath(const TEmfRecord& r);
  void OnStrokePath(const TEmfRecord& r);
  void OnAbortPath(const TEmfRecord& r);
  void OnFillRgn(const TEmfRecord& r);
  void OnGradientFill(const TEmfRecord& r);

  // ---- text records (PdfMetaFileText.cpp)
  void OnCreateFont(const TEmfRecord& r);
  void OnTextOut(const TEmfRecord& r);
  void DrawTextLine(float x0, float y0, float x1, float y1, float width);

  // ---- mapping and state
  // Refreshes the mapping from the current state and applies `custom` to the
  // world transform by `mode` (MWT_*) when given.
  void ScaleMatrix(const XFORM* custom, DWORD mode);
  const TPdfEnumMapping& Map() const { return FReplay.Mapping; }
  void MoveToMapped(double x, double y) { FCanvas.MoveTo(Map().MapX(x), Map().MapY(y)); }
  void LineToMapped(double x, double y) { FCanvas.LineTo(Map().MapX(x), Map().MapY(y)); }
  void CurveToMapped(double x1, double y1, double x2, double y2, double x3, double y3) {
    FCanvas.CurveToC(Map().MapX(x1), Map().MapY(y1), Map().MapX(x2), Map().MapY(y2), Map().MapX(x3), Map().MapY(y3));
  }
  void SelectObjectFromIndex(DWORD index);
  TPdfEnumGdiObject* Object(DWORD handle);
  void InitMetaRgn(const RECT& bounds);
  static TPdfBox IntersectClipRect(const TPdfBox& clip, const TPdfBox& current);
  TPdfBox GetClipRect();
  // The rectangles of the clip in force, in points: the clip box alone, or
  // the parts of the clip's own shape inside it (none: nothing shows).
  std::vector<TPdfBox> ClipRects();
  // A region in metafile device units as page points, and a box back in
  // device units (to the nearest whole unit).
  TPdfBox DevicePoints(const RECT& rect) const;
  RECT DeviceBox(const TPdfBox& box) const;
  // A clip the metafile selected is in force: a clip region, or a meta
  // region narrowed from one. The header's bounds alone are no clip.
  bool ClipSelected();
  // Makes the page's clip the one in force before anything is painted:
  // under a selected clip, a q with its rectangles as clip path stays open over
  // the records that paint under the same clip, and is closed once the clip
  // changes or goes. Never inside a path bracket (PDF allows no clip there).
  void ApplyClip();

  // ---- page state
  void SetFillColor(TPdfColor color);
  void SetStrokeColor(TPdfColor color);
  // q/Q through the canvas, keeping the caches of what was written in step.
  void GSave();
  void GRestore();
  void NeedPen();
  void NeedBrush();
  // NeedPen and, for a filled figure, NeedBrush, unless a path bracket is open.
  void NeedFigurePaint(bool filled);
  // Paints the figure just built with the current pen and brush; inside a
  // path bracket nothing is painted (the path record that ends it paints).
  void PaintFigure(bool closed, bool fill);
  // Ends the current PDF path without painting and without opening a path
  // bracket.
  void DiscardPath();
  void FillArea(const TPdfBox& box, TPdfColor color);
  bool InPath() const { return FReplay.NewPathPending; }
  // Before a figure is drawn directly: a path whose bracket ended but that
  // no path record painted is dropped, so the figure does not paint it.
  void LeavePath();
  // A figure is worth writing: inside a path bracket, or with a pen (or a
  // brush for filled figures) that paints.
  bool Visible(bool filled);
  float PenWidthPoints(float logicalWidth) const;

  struct TWritten {
    TPdfColor StrokeColor = -1, FillColor = -1;
    int PenStyle = -1;
    float PenWidth = -1;
  };

  TPdfCanvas& FCanvas;
  TEmfHeaderData FHeader;
  TPdfReplayState FReplay;
  TWritten FWritten;
  std::vector<TWritten> FWrittenStack;
  TPdfBox FInitMetaRgn;
  // The object table the header asks for, by handle: only the handles the
  // records name take room, however many the header claims.
  std::size_t FHandleCount = 0;
  std::unordered_map<DWORD, TPdfEnumGdiObject> FObjects;
  std::vector<TPdfEnumDCState> FDC;
  std::size_t FSkippedSaves = 0;
  bool FHeaderSeen = false;
  bool FPathEnded = false;  // ENDPATH seen, the path waits for its paint record
  // The q that ApplyClip opened, and the rectangles it clips to.
  bool FClipOpen = false;
  std::vector<TPdfBox> FClipRects;
};

}  // namespace tabrix
