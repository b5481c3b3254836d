#pragma once
// TPdfForm: a form XObject whose content is a metafile replayed by the
// document's canvas, with its own font list. Its units are the metafile's
// pixels (96 per inch): /BBox [0 0 width height], /Matrix identity, so whoever
// draws it scales it like an image.

#include <memory>

#include "pdf/PdfObjects.h"

namespace tabrix {

class TMetafile;
class TPdfDocumentGDI;

class TPdfForm final : public TPdfXObject {
 public:
  // A form of `metaFile`, not registered: the caller registers it once
  // (TPdfDocument::AddXObject). The document's canvas records into the form
  // and is given back its previous page afterwards, also when the replay
  // fails (the failure propagates).
  TPdfForm(TPdfDocumentGDI* doc, const TMetafile& metaFile);

  // The fonts the form's content uses: its /Resources /Font (owned there).
  TPdfDictionary* FontList() const { return FFontList; }

 private:
  TPdfDictionary* FFontList = nullptr;
};

}  // namespace tabrix
