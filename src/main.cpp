// zvk2pdf FILE [xml|bmp] [last]: converts a Zvk cell document or an envelope
// to PDF. See frontend/Entry.h.
#include "frontend/Entry.h"

int main(int argc, char** argv) { return tabrix::ConverterMain(argc, argv); }
