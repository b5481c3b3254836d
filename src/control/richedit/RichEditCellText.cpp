/*
 * Converts a rich-edit document into rich cell text. TCellTextReader walks the document one
 * paragraph at a time and sends its TRichTextBuilder a format change wherever the format id
 * changes, including at each paragraph mark. It passes each character through, turning "^" into an
 * in-place field. The first colour it meets goes into the header and is repeated before every
 * later colour. RichDocumentToRichText empties the outputs before the reader fills them, and the
 * builder's Finish gives the new run list.
 */
#include "control/richedit/RichEditCellText.h"

#include <algorithm>
#include <optional>

#include "foundation/RichTextBuilder.h"
#include "platform/win/gdi/MulDiv.h"

namespace tabrix {

namespace {

// LOGFONTW's face name holds this many characters before its terminator.
constexpr std::size_t kMaxFaceName = 31;

class TCellTextReader {
 public:
  TCellTextReader(const TRichEditDocument& document, UnicodeString& text, TRichHeader& header, int orientation)
      : FDocument(document), FHeader(header), FBuilder(text, header, orientation) {}

  PRichInfo Read() {
    const UnicodeString& text = FDocument.Text();
    std::uint32_t current = 0;
    bool started = false;
    std::size_t start = 0;
    const int paragraphs = FDocument.ParagraphCount();
    for (int k = 0; k < paragraphs; ++k) {
      // Paragraphs are found by scanning from just past the previous CR, so the text is searched
      // only once overall.
      const std::size_t cr = text.find(u'\r', start);
      const std::size_t end = cr == UnicodeString::npos ? text.size() : cr;
      for (std::size_t pos = start; pos < end; ++pos) {
        const std::uint32_t id = FDocument.FormatIdAt(pos);
        // A format is sent only at the first character and where the id changes, since equal
        // formats share one id.
        if (!started || id != current) Format(FDocument.FormatAt(pos));
        started = true;
        current = id;
        Char(text[pos]);
      }
      // The paragraph mark's format is set even where no character follows
      // in it: a font change meets the line end, a colour is set at once.
      if (!started || FDocument.FormatIdAt(end) != current) Format(FDocument.FormatAt(end));
      started = true;
      current = FDocument.FormatIdAt(end);
      if (k + 1 < paragraphs) FBuilder.AddLineEnd();
      // Moves past the CR; the clamp keeps `start` within the text when the CR is its last
      // character.
      start = std::min(end + 1, text.size());
    }
    return FBuilder.Finish();
  }

 private:
  void Format(const TRichCharFormat& format) {
    // System colours are resolved to RGB and masked to 24 bits before being compared or stored.
    const TColor color = static_cast<TColor>(ColorToRGB(format.Color) & 0xFFFFFF);
    if (!FFirstColor) {
      FFirstColor = color;
      FHeader.Color = color;
    }
    FBuilder.AddColor(*FFirstColor);
    FBuilder.AddColor(color);
    LOGFONTW& font = FBuilder.Font();
    const std::size_t n = std::min(format.Name.size(), kMaxFaceName);
    // Zeroing the whole buffer first leaves no tail of a longer earlier name and keeps the copied
    // name terminated.
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), 0);
    std::copy_n(format.Name.begin(), n, font.lfFaceName);
    font.lfCharSet = format.Charset;
    // A negative height asks for character height; for example, 20 half-points at 96 dpi give
    // -MulDiv(20, 96, 144) = -13.
    font.lfHeight = -MulDiv(format.HalfPoints, FBuilder.LogPixelsY(), 144);
    font.lfWeight = format.Style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = format.Style.Contains(fsItalic) ? 1 : 0;
    font.lfUnderline = format.Style.Contains(fsUnderline) ? 1 : 0;
    font.lfStrikeOut = format.Style.Contains(fsStrikeOut) ? 1 : 0;
    FBuilder.FontChanged();
  }

  void Char(char16_t c) {
    switch (c) {
      case u'^': FBuilder.AddInplace(); break;
      // Never text of a cell: line ends come from paragraphs only.
      case u'\r':
      case u'\n':
      case 0: break;
      default: FBuilder.AddChar(c);
    }
  }

  const TRichEditDocument& FDocument;
  TRichHeader& FHeader;
  TRichTextBuilder FBuilder;
  std::optional<TColor> FFirstColor;
};

}  // namespace

void RichDocumentToRichText(const TRichEditDocument& document, UnicodeString& text, TRichHeader& header,
                            PRichInfo& runs, int orientation) {
  // The builder appends to `text`, so it is emptied first, and any old run list is freed before
  // the new one replaces it.
  header.Flags = 0;
  FreeRichInfo(runs, true);
  text.clear();
  TCellTextReader reader(document, text, header, orientation);
  runs = reader.Read();
}

}  // namespace tabrix
