// The metafile replay's comment records: the system's own navigation marks
// (outline entries, bookmarks, links) placed where the recording stood.
#include "pdf/PdfDocument.h"
#include "pdf/PdfMetaFileInternal.h"
#include "platform/base/ByteCursor.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// A link carries its rectangle before the bookmark name.
constexpr std::size_t kLinkRectBytes = 16;

// Titles come from cell texts: blanks and control bytes around them are
// layout, not title.
std::string_view TrimControlBytes(std::string_view s) {
  auto low = [](char c) { return static_cast<unsigned char>(c) < 33; };
  while (!s.empty() && low(s.front())) s.remove_prefix(1);
  while (!s.empty() && low(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

void TPdfEnum::OnComment(const TEmfRecord& r) {
  const auto* d = std::get_if<TEmfCommentData>(&r.data);
  // The reader has bounded cbData by the record; the kind byte and at least
  // one byte of payload must be there.
  if (!d || !d->data || d->cbData <= 1) return;
  HandleComment(d->data[0], d->data + 1, d->cbData - 1);
}

void TPdfEnum::HandleComment(int kind, const std::uint8_t* data, std::size_t len) {
  // A form's content is drawn on a stand-in page of no document, and the form
  // on any number of pages: marks recorded there belong to no page.
  if (FCanvas.HasPage() && !FCanvas.GetPage()->Doc()) return;
  TPdfDocument* doc = FCanvas.Doc();
  TByteCursor cursor(data, len);
  const auto text = [](const std::uint8_t* p, std::size_t n) {
    return std::string_view(reinterpret_cast<const char*>(p), n);
  };
  switch (kind) {
    case pgcOutline: {
      if (len <= 1) return;
      const int level = cursor.U8();
      const std::string_view title = TrimControlBytes(text(cursor.Take(len - 1), len - 1));
      doc->CreateOutline(Utf8ToUtf16(title), level, Map().MapY(State().Position.y));
      return;
    }
    case pgcBookmark: try { doc->CreateBookMark(Map().MapY(State().Position.y), text(data, len));
      } catch (const EPdfInvalidValue&) {
        // A name used twice on the document's pages: the first place keeps
        // it, and the page still converts rather than losing its drawing.
      }
      return;
    case pgcLink: {
      if (len <= kLinkRectBytes) return;
      RECT box;
      box.left = cursor.I32();
      box.top = cursor.I32();
      box.right = cursor.I32();
      box.bottom = cursor.I32();
      const std::string_view name = text(cursor.Take(len - kLinkRectBytes), len - kLinkRectBytes);
      doc->CreateLink(Map().BoxMapped(box, true), name);
      return;
    }
    default: return;
  }
}

}  // namespace tabrix
