#pragma once

// The image under the pointer while action items are dragged onto a category: the grabbed row drawn on a
// card in the surface colour with rounded corners and the palette's shadow, a category badge at the card's
// top-start corner and, when more than one item goes, their number in a pill at its top-end corner. The
// image is held at the point where the row was grabbed.
//
//   const DragImage image = drawDragImage(row, *texts, count, grabX, grabY);
//   gtk_drag_set_icon_surface(context->gobj(), image.surface->cobj());

#include <cairomm/surface.h>
#include <gtkmm/widget.h>

#include "clientcore/features/actions/state/drag_rules.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::actions {

struct DragImage {
  Cairo::RefPtr<Cairo::ImageSurface> surface;  // its device offset puts the grab point under the pointer
  DragImageLayout layout;                      // where the parts were drawn, without the shadow's margin
  double margin = 0;                           // the room left around the layout for the shadow
};

// `row` is drawn as it is laid out now; the window it stands in gives the screen's width and the palette.
DragImage drawDragImage(Gtk::Widget& row, const AppLocalizations& texts, int count, double grabX,
                        double grabY);

}  // namespace velmora::actions
