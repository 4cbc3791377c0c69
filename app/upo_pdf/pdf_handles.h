#pragma once
// Owning handles for the Cairo, Pango and GLib objects of the PDF renderer; raw pointers taken
// from these never outlive their owner.

#include <cairo.h>
#include <glib-object.h>
#include <pango/pango.h>

#include "foundation/owned.h"

namespace app::pdf {

using SurfacePtr = base::Owned<cairo_surface_t, cairo_surface_destroy>;
using CairoPtr = base::Owned<cairo_t, cairo_destroy>;
using FontDescriptionPtr = base::Owned<PangoFontDescription, pango_font_description_free>;
using LayoutIterPtr = base::Owned<PangoLayoutIter, pango_layout_iter_free>;
using AttrListPtr = base::Owned<PangoAttrList, pango_attr_list_unref>;
// Pango's contexts and layouts are GObjects: one reference each.
template <typename T>
using GObjectPtr = base::Owned<T, g_object_unref>;

}  // namespace app::pdf
