/*
 * Helpers for XFORM affine transforms, which map a point (x, y) to (x·eM11 + y·eM21 + eDx, x·eM12
 * + y·eM22 + eDy). Composing, reading and resetting all work on that layout.
 */
#include "pdf/PdfTransforms.h"

namespace tabrix {

void CombineTransforms(XFORM& result, const XFORM& a, const XFORM& b) {
  const double m11 = double(a.eM11) * b.eM11 + double(a.eM12) * b.eM21;
  const double m12 = double(a.eM11) * b.eM12 + double(a.eM12) * b.eM22;
  const double m21 = double(a.eM21) * b.eM11 + double(a.eM22) * b.eM21;
  const double m22 = double(a.eM21) * b.eM12 + double(a.eM22) * b.eM22;
  // A's offset goes through b's linear part, then b's offset is added: a shift of (10, 0) followed
  // by a scale of 2 gives dx = 20.
  const double dx = double(a.eDx) * b.eM11 + double(a.eDy) * b.eM21 + b.eDx;
  const double dy = double(a.eDx) * b.eM12 + double(a.eDy) * b.eM22 + b.eDy;
  // Every product is taken in double and rounded to FLOAT only once, here.
  result.eM11 = static_cast<FLOAT>(m11);
  result.eM12 = static_cast<FLOAT>(m12);
  result.eM21 = static_cast<FLOAT>(m21);
  result.eM22 = static_cast<FLOAT>(m22);
  result.eDx = static_cast<FLOAT>(dx);
  result.eDy = static_cast<FLOAT>(dy);
}

void ReadTransformScaleOffset(const XFORM* xform, double& scaleX, double& scaleY, double& offsetX, double& offsetY) {
  if (!xform) {
    scaleX = scaleY = 1;
    offsetX = offsetY = 0;
    return;
  }
  // The shear terms eM12 and eM21 are left out, so a rotated transform reads as its diagonal
  // alone.
  scaleX = xform->eM11;
  scaleY = xform->eM22;
  offsetX = xform->eDx;
  offsetY = xform->eDy;
}

void SetIdentityTransform(XFORM& xform) { xform = XFORM{1, 0, 0, 1, 0, 0}; }

}  // namespace tabrix
