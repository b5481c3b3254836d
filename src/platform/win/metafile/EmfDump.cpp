/*
 * Turns enhanced-metafile records into one-line text. EmfDump opens a TEmfReader over the bytes,
 * walks every record with Next and appends EmfDumpRecord's line for each. It then adds a closing
 * line that says how the walk ended, with the record and invalid counts. EmfDumpRecord writes the
 * right-aligned offset, the record name and size, and then either the reader's error or the fields
 * picked by the variant alternative the record's data holds. Small formatters render numbers, hex,
 * floats, points, sizes, rectangles, transforms, DIB sizes and quoted text in one fixed style, so
 * the output can be compared as text.
 */
#include "platform/win/metafile/EmfDump.h"

#include <charconv>
#include <cstdio>

#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Lets std::visit take a set of lambdas as one visitor: each lambda's call operator is brought
// into the combined type, and overload resolution picks the one that matches the variant's
// alternative.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Deduction guide, so that Overloaded{...} deduces its bases from the lambdas without naming their
// types.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::string Num(std::int64_t v) { return std::to_string(v); }
std::string Hex(std::uint32_t v) {
  char buf[16];
  // %08X pads to eight upper-case hex digits, so 255 becomes 0x000000FF; the 16-byte buffer holds
  // those 10 characters and the terminator.
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}
std::string Flt(float v) {
  char buf[32];
  // to_chars with no format gives the shortest text that reads back as the same float, independent
  // of locale: 0.5f prints as 0.5 and 1.0f as 1.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
std::string Pt(const TEmfPoint& p) { return "(" + Num(p.x) + "," + Num(p.y) + ")"; }
std::string Sz(const TEmfSize& s) { return Num(s.cx) + "x" + Num(s.cy); }
std::string Rc(const TEmfRect& r) {
  return "{" + Num(r.left) + "," + Num(r.top) + "," + Num(r.right) + "," + Num(r.bottom) + "}";
}
std::string Xf(const TEmfXForm& x) {
  return "[" + Flt(x.eM11) + " " + Flt(x.eM12) + " " + Flt(x.eM21) + " " + Flt(x.eM22) + " " + Flt(x.eDx) + " " +
         Flt(x.eDy) + "]";
}
std::string Dib(const TEmfDib& d) {
  // Prints the sizes of the bitmap info and of the pixel bytes as bmiSize+bitsSize, or none when
  // the record carries no DIB.
  if (!d.Present()) return " dib=none";
  return " dib=" + Num(static_cast<std::int64_t>(d.bmiSize)) + "+" + Num(static_cast<std::int64_t>(d.bitsSize));
}
// Text shown quoted and cut, so that a line stays a line.
std::string Quote(const UnicodeString& s) {
  // Cuts at 60 UTF-16 units and turns control characters, NUL, CR and LF among them, into dots, so
  // that a description's embedded NULs or a line break in text cannot split the line; longer text
  // ends with ... inside the quotes.
  constexpr std::size_t kMax = 60;
  UnicodeString cut = s.substr(0, kMax);
  for (char16_t& ch : cut)
    if (ch < 0x20) ch = u'.';
  return "\"" + Utf16ToUtf8(cut) + (s.size() > kMax ? "...\"" : "\"");
}

// Each lambda handles one alternative of the record's data variant and all return std::string; raw
// and empty data add nothing, so those lines show only offset, name and size.
std::string Fields(const TEmfRecord& r) {
  return std::visit(
      Overloaded{
          [](const TEmfRawData&) { return std::string(); },
          [](const TEmfEmptyData&) { return std::string(); },
          [](const TEmfHeaderData& h) {
            return " bounds=" + Rc(h.bounds) + " frame=" + Rc(h.frame) + " bytes=" + Num(h.bytes) +
                   " records=" + Num(h.records) + " handles=" + Num(h.handles) + " device=" + Sz(h.device) +
                   " mm=" + Sz(h.millimeters) + (h.description.empty() ? "" : " desc=" + Quote(h.description));
          },
          [&](const TEmfValueData& v) {
            // Values above 0xFFFF print in hex and smaller ones in decimal: a map mode of 1 prints
            // as value=1, while 0x00FF0000 prints as value=0x00FF0000.
            std::string s = " value=" + (v.value > 0xFFFF ? Hex(v.value) : Num(v.value));
            // The second value is shown, as count, only for EMR_SETTEXTJUSTIFICATION.
            if (r.type == EMR_SETTEXTJUSTIFICATION) s += " count=" + Num(v.value2);
            return s;
          },
          [](const TEmfPointData& p) { return " pt=" + Pt(p.pt); },
          [](const TEmfSizeData& s) { return " size=" + Sz(s.size); },
          [](const TEmfScaleData& s) {
            return " x=" + Num(s.xNum) + "/" + Num(s.xDenom) + " y=" + Num(s.yNum) + "/" + Num(s.yDenom);
          },
          [](const TEmfRectData& d) { return " rect=" + Rc(d.rect); },
          [](const TEmfRoundRectData& d) { return " box=" + Rc(d.box) + " corner=" + Sz(d.corner); },
          [](const TEmfArcData& d) { return " box=" + Rc(d.box) + " start=" + Pt(d.start) + " end=" + Pt(d.end); },
          [](const TEmfAngleArcData& d) {
            return " center=" + Pt(d.center) + " radius=" + Num(d.radius) + " start=" + Flt(d.startAngle) +
                   " sweep=" + Flt(d.sweepAngle);
          },
          [](const TEmfXFormData& d) { return " xform=" + Xf(d.xform) + (d.mode ? " mode=" + Num(d.mode) : ""); },
          [](const TEmfPolyData& d) {
            // Only the point count and the first point are shown, which keeps the line short
            // however many points there are.
            std::string s = " bounds=" + Rc(d.bounds) + " points=" + Num(static_cast<std::int64_t>(d.points.size()));
            if (!d.points.empty()) s += " first=" + Pt(d.points.front());
            return s;
          },
          [](const TEmfPolyPolyData& d) {
            return " bounds=" + Rc(d.bounds) + " polys=" + Num(static_cast<std::int64_t>(d.counts.size())) +
                   " points=" + Num(static_cast<std::int64_t>(d.points.size()));
          },
          [&](const TEmfPixelData& d) {
            // The mode is printed only for EMR_EXTFLOODFILL; other record types that share this
            // data leave it out.
            return " pt=" + Pt(d.pt) + " color=" + Hex(d.color) +
                   (r.type == EMR_EXTFLOODFILL ? " mode=" + Num(d.mode) : "");
          },
          [](const TEmfPenData& d) {
            // Extended pens add their brush style and DIB sizes.
            return " ih=" + Num(d.ih) + " style=" + Hex(d.style) + " width=" + Num(d.width) + " color=" + Hex(d.color) +
                   (d.extended ? " brush=" + Num(d.brushStyle) + Dib(d.dib) : "");
          },
          [](const TEmfBrushData& d) {
            return " ih=" + Num(d.ih) + " style=" + Num(d.style) + " color=" + Hex(d.color) + " hatch=" + Num(d.hatch) +
                   (d.dib.Present() ? Dib(d.dib) : "");
          },
          [](const TEmfFontData& d) {
            return " ih=" + Num(d.ih) + " height=" + Num(d.lf.height) + " weight=" + Num(d.lf.weight) +
                   " italic=" + Num(d.lf.italic) + " charset=" + Num(d.lf.charSet) + " esc=" + Num(d.lf.escapement) +
                   " face=" + Quote(d.lf.faceName);
          },
          [](const TEmfPaletteData& d) {
            return " ih=" + Num(d.ih) + " start=" + Num(d.start) + " count=" + Num(d.count);
          },
          [](const TEmfCommentData& d) {
            // Any identifier other than the EMF+ and public ones prints as private.
            std::string kind = d.ident == EMR_COMMENT_EMFPLUS  ? "EMF+"
                               : d.ident == EMR_COMMENT_PUBLIC ? "public"
                                                               : "private";
            return " cb=" + Num(d.cbData) + " kind=" + kind;
          },
          [&](const TEmfRegionData& d) {
            std::string s;
            // A clip-region selection prints its mode in place of bounds; fill and frame records
            // also give their brush's object index.
            if (r.type == EMR_EXTSELECTCLIPRGN)
              s = " mode=" + Num(d.mode);
            else
              s = " bounds=" + Rc(d.bounds);
            if (r.type == EMR_FILLRGN || r.type == EMR_FRAMERGN) s += " ihBrush=" + Num(d.ihBrush);
            // rgn gives the region's bounding rectangle and rectangle count, or none when the
            // record carries no region.
            if (d.hasRegion)
              s += " rgn=" + Rc(d.rgnBound) + " rects=" + Num(static_cast<std::int64_t>(d.rects.size()));
            else
              s += " rgn=none";
            return s;
          },
          [](const TEmfBltData& d) {
            // Destination and source print as origin+size, e.g. (0,0)+100x50.
            return " bounds=" + Rc(d.bounds) + " dest=" + Pt({d.xDest, d.yDest}) + "+" + Sz({d.cxDest, d.cyDest}) +
                   " src=" + Pt({d.xSrc, d.ySrc}) + "+" + Sz({d.cxSrc, d.cySrc}) + " rop=" + Hex(d.rop) + Dib(d.dib);
          },
          [](const TEmfTextData& d) {
            std::string s = " bounds=" + Rc(d.bounds);
            for (const TEmfTextItem& t : d.items) {
              // Each text item adds its reference point, options, character count, spacing-array
              // count and quoted text; for ANSI text, chars counts the ANSI string and the text is
              // converted to UTF-16 before quoting.
              s += " ref=" + Pt(t.reference) + " opts=" + Hex(t.options) +
                   " chars=" + Num(static_cast<std::int64_t>(t.ansiText ? t.ansi.size() : t.text.size())) +
                   " dx=" + Num(static_cast<std::int64_t>(t.dx.size())) +
                   " text=" + Quote(t.ansiText ? AnsiToUnicode(t.ansi) : t.text);
            }
            return s;
          },
          [](const TEmfGradientData& d) {
            return " bounds=" + Rc(d.bounds) + " mode=" + Num(d.mode) +
                   " vertices=" + Num(static_cast<std::int64_t>(d.vertices.size())) +
                   " indices=" + Num(static_cast<std::int64_t>(d.indices.size()));
          },
          [](const TEmfEofData& d) {
            return " palette=" + Num(static_cast<std::int64_t>(d.palette.size())) + " sizeLast=" + Num(d.sizeLast);
          },
      },
      r.data);
}

}  // namespace

std::string EmfDumpRecord(const TEmfRecord& record) {
  char offset[24];
  // %8zu right-aligns the offset in eight columns and the space separates it from the name: offset
  // 212 gives five spaces, 212 and a space.
  std::snprintf(offset, sizeof offset, "%8zu ", record.offset);
  std::string line = offset + EmfRecordName(record.type) + " " + Num(static_cast<std::int64_t>(record.size));
  // A record the reader marked invalid shows its error in place of fields.
  if (!record.valid) return line + " INVALID: " + record.error;
  return line + Fields(record);
}

std::string EmfDump(const void* data, std::size_t size) {
  TEmfReader reader(data, size);
  // A buffer the reader cannot open yields a single line with the reason and no records.
  if (!reader.Open()) return "not a metafile: " + reader.Error() + "\n";
  std::string out;
  TEmfRecord rec;
  while (reader.Next(rec)) out += EmfDumpRecord(rec) + "\n";
  // Next stops at EOF, at the end of the data or on an error; EndReason says which, and any other
  // reason prints the reader's error.
  switch (reader.EndReason()) {
    case TEmfWalkEnd::Eof: out += "end: EOF"; break;
    case TEmfWalkEnd::EndOfData: out += "end: data ends without EOF"; break;
    default: out += "end: " + reader.Error(); break;
  }
  // Completes the closing line, e.g. "end: EOF, 40 records, 0 invalid".
  out += ", " + Num(static_cast<std::int64_t>(reader.RecordCount())) + " records, " +
         Num(static_cast<std::int64_t>(reader.InvalidCount())) + " invalid\n";
  return out;
}

}  // namespace tabrix
