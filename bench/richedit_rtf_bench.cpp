// Writes and reads back the rich edit's RTF for documents of 25 000, 50 000
// and 100 000 paragraphs (or the counts given on the command line), each
// paragraph a short line with a bold word in it, and prints the processor time of each.

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/richedit/RichEditDocument.h"
#include "control/richedit/RichEditRtf.h"

namespace {

// Processor time of this thread: the machine may be busy with other work.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One insert for the whole text, then one format change per paragraph from
// its end backwards, so that building the document costs no more than
// the text's length.
tabrix::TRichEditDocument Build(int paragraphs) {
  using namespace tabrix;
  const UnicodeString line = u"Paragraph with a bold word in it";
  UnicodeString text;
  text.reserve(static_cast<std::size_t>(paragraphs) * (line.size() + 1));
  for (int k = 0; k < paragraphs; ++k) {
    if (k) text += u'\r';
    text += line;
  }
  TRichEditDocument document;
  document.Insert(0, text, TRichCharFormat());
  const std::size_t bold = line.find(u"bold");
  for (int k = paragraphs - 1; k >= 0; --k)
    document.ChangeFormat(static_cast<std::size_t>(k) * (line.size() + 1) + bold, 4,
                          [](TRichCharFormat& f) { f.Style.Include(fsBold); });
  return document;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tabrix;
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {25000, 50000, 100000};
  int status = 0;
  for (const int paragraphs : counts) {
    const TRichEditDocument document = Build(paragraphs);
    const double writeStart = ThreadSeconds();
    const AnsiString rtf = RichDocumentToRtf(document);
    const double written = ThreadSeconds() - writeStart;
    const double readStart = ThreadSeconds();
    const TRichEditDocument back = RtfToRichDocument(rtf, TRichCharFormat());
    const double read = ThreadSeconds() - readStart;
    std::printf("%d paragraphs (%zu bytes of RTF): written in %.3f s, read in %.3f s\n", paragraphs, rtf.size(),
                written, read);
    std::fflush(stdout);
    if (back.Text() != document.Text()) status = 1;
  }
  return status;
}
