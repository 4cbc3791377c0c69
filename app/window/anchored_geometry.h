#pragma once
// Where a control goes when its window changes size, and where the window goes when first shown.
// Kept free of widgets so the rules can be checked without a screen.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace app {

// The window edges a control keeps its distance to.
struct Anchors {
  bool left = true;
  bool top = true;
  bool right = false;
  bool bottom = false;
};

// The control's rectangle for a client area of `client`, given where it sits when the client area
// has its designed size. Left and right: stretches; right alone: moves; otherwise it stays put
// (likewise for top and bottom). A stretched side never goes below zero, and as the rectangle is
// derived from the design every time, shrinking and growing back restores it exactly.
QRect AnchoredGeometry(const QRect& designed, Anchors anchors, const QSize& designedClient,
                       const QSize& client);

// The top-left corner that centres a window of `frame` size on `desktop`, pushed right or down
// so it never starts above or left of the desktop.
QPoint CentredTopLeft(const QRect& desktop, const QSize& frame);

}  // namespace app
