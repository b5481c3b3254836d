#pragma once
// 2x3 transforms of the metafile replay.

#include "platform/win/WinTypes.h"

namespace tabrix {

// The transform that applies `a`, then `b` (computed in double precision).
void CombineTransforms(XFORM& result, const XFORM& a, const XFORM& b);
// eM11, eM22, eDx, eDy of `xform`; 1, 1, 0, 0 for nil.
void ReadTransformScaleOffset(const XFORM* xform, double& scaleX, double& scaleY, double& offsetX, double& offsetY);
void SetIdentityTransform(XFORM& xform);

}  // namespace tabrix
