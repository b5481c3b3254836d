#pragma once
// The class library's horizontal alignment of a control's text (edits,
// labels, paragraphs of a rich edit).

#include <cstdint>

namespace tabrix {

enum TAlignment : std::uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

}  // namespace tabrix
