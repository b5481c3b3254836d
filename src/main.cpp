// zvk2pdf FILE [xml|bmp] [last]: converts a Zvk cell document or an envelope
// to PDF. See frontend/Entry.h.
#include <malloc.h>

#include "frontend/Entry.h"

int main(int argc, char** argv) {
  // A document is hundreds of thousands of small blocks freed together at
  // the end. Kept in the heap's fast lists, they were all swept at once by
  // the first large block freed after them, at exit; freed straight into the
  // heap they merge as they go, which costs the converter less in all.
  mallopt(M_MXFAST, 0);
  return tabrix::ConverterMain(argc, argv);
}
