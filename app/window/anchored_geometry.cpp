/*
 * Works one axis at a time: a rectangle is split into a horizontal and a vertical span, each is
 * adjusted alone, and the two are joined again.
 */
#include "app/window/anchored_geometry.h"

#include <algorithm>

namespace app {

namespace {

struct Span {
  int start;
  int length;
};

Span AnchoredSpan(Span designed, bool nearEdge, bool farEdge, int growth) {
  // Start 77, length 359 and growth 100 give length 459; growth -400 gives 0, not -41.
  if (nearEdge && farEdge) return {designed.start, std::max(0, designed.length + growth)};
  if (farEdge) return {designed.start + growth, designed.length};
  return designed;
}

}  // namespace

QRect AnchoredGeometry(const QRect& designed, Anchors anchors, const QSize& designedClient,
                       const QSize& client) {
  const Span x = AnchoredSpan({designed.x(), designed.width()}, anchors.left, anchors.right,
                              client.width() - designedClient.width());
  const Span y = AnchoredSpan({designed.y(), designed.height()}, anchors.top, anchors.bottom,
                              client.height() - designedClient.height());
  return {x.start, y.start, x.length, y.length};
}

QPoint CentredTopLeft(const QRect& desktop, const QSize& frame) {
  const int x = desktop.x() + (desktop.width() - frame.width()) / 2;
  const int y = desktop.y() + (desktop.height() - frame.height()) / 2;
  // An 800 wide desktop at 0 and a 1000 wide frame give -100, raised here to 0.
  return {std::max(x, desktop.x()), std::max(y, desktop.y())};
}

}  // namespace app
