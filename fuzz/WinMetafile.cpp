// Old-style metafiles: conversion into an enhanced metafile, then playback
// of what the conversion recorded.

#include "platform/vcl/graphics/WinMetafile.h"

#include <cstddef>
#include <cstdint>

#include "FuzzGuard.h"
#include "PlayIntoBitmap.h"

using namespace tabrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)IsWinMetafile(data, size);
  fuzz::ExpectOnlyProductErrors([&] {
    HENHMETAFILE metafile = ConvertWinMetafile(data, size);
    if (!metafile) return;
    fuzz::TPlayDc dc;
    dc.Play(metafile);
    DeleteEnhMetaFile(metafile);
  });
  return 0;
}
